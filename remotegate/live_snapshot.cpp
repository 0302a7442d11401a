/*
 * Answers a snapshot request by reading one raw picture, encoding it in software and sending a
 * reply header followed by the data in pieces. Answer runs these steps in order and stops at the
 * first that fails; a refused camera and an unusable picture get different status texts. The three
 * buffers and the encoders are reused from one call to the next, and each camera's key request
 * flag outlives the call, so an earlier picture code can affect a later snapshot.
 */
#include "remotegate/live_snapshot.h"

#include <cstring>
#include <string>
#include <string_view>

#include "remotegate/net_settings.h"
#include "remotegate/protocol_tables.h"
#include "remotegate/reply_builder.h"
#include "remotegate/socket_base.h"

namespace rgate {
namespace {

constexpr int kSnapshotPieceBytes = 1024;
constexpr int kSnapshotInitValue = 256;

struct Resolution {
  int width, height;
  char character;
};

constexpr Resolution kResolutions[] = {
    {352, 288, '1'}, {352, 240, '7'}, {352, 120, 'w'}, {352, 144, 'x'}, {640, 240, '6'},
    {640, 480, '4'}, {704, 288, '3'}, {704, 576, '5'}, {704, 240, 'g'}, {704, 480, 'f'},
    {720, 480, '8'}, {720, 240, '9'}, {720, 576, 'a'}, {720, 288, 'd'}, {160, 120, 'h'},
    {160, 112, 'i'}, {176, 144, 'j'}, {176, 112, 'k'}, {176, 120, 'y'}, {180, 144, 'l'},
    {180, 112, 'm'}, {368, 240, 'n'}, {368, 288, 'o'}};

std::unique_ptr<uint8_t[]> Buffer(uint32_t bytes) {
  // Plain new leaves the bytes uninitialised, so the contents count only as far as a read or an
  // encode has filled them.
  return std::unique_ptr<uint8_t[]>(new uint8_t[bytes]);
}

void SendRefusal(CSocketBase& session, const char* cameraText, const char* status) {
  SendReply(session, RPL_XX, {std::string_view(cameraText, 2), "00", status});
}

}  // namespace

char LiveResolutionCharacter(int width, int height) {
  for (const Resolution& r : kResolutions)
    if (r.width == width && r.height == height) return r.character;
  return '0';
}

int SnapshotQuality(const char* code) {
  // Exactly two characters are read, so the code needs no terminator but must have both.
  const std::string_view c(code, 2);
  if (c == "SS" || c == "22") return 75;
  if (c == "11") return 95;
  if (c == "33") return 50;
  if (c == "44") return 30;
  return 70;
}

CLiveSnapshot::CLiveSnapshot()
    : picture_(Buffer(kLiveBufferBytes)),
      frame_(Buffer(kLiveBufferBytes)),
      text_(Buffer(kLiveExtraBytes)) {
  encoders_.Initialize();
}

void CLiveSnapshot::Answer(CSocketBase& session, const CNetSettings& settings,
                           const char* cameraText, int camera, bool allowed, const char* code,
                           bool withText) {
  // The range check also protects keyRequest_, which is indexed by camera below.
  if (!allowed || camera < 0 || camera >= kLiveChannels) {
    SendRefusal(session, cameraText, "1100");
    return;
  }
  const int quality = SnapshotQuality(code);
  const std::string_view picture(code, 2);
  // Any other code leaves the flag as it was: after "SS" an unlisted code still asks for a key
  // frame, until one of the four numbered codes clears it.
  if (picture == "SS")
    keyRequest_[camera] = true;
  else if (picture == "11" || picture == "22" || picture == "33" || picture == "44")
    keyRequest_[camera] = false;

  int width = 0, height = 0, format = 0;
  uint32_t textLength = kLiveExtraBytes;
  const int read = settings.ReadLiveImage(camera, picture_.get(), kLiveBufferBytes, &width,
                                          &height, &format, text_.get(), &textLength);
  // Computed in 64 bits, so large sizes do not overflow int. A 704 x 576 picture needs 811008
  // bytes at two bytes a pixel and 1216512 at three; a shorter read is refused before the encoder
  // sees it.
  const uint64_t needed =
      static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * (format == 1 ? 2 : 3);
  if (read <= 0 || width <= 0 || height <= 0 || static_cast<uint64_t>(read) < needed) {
    SendRefusal(session, cameraText, "2200");
    return;
  }
  // Goes in as the capacity of frame_ and is used afterwards as the length of the encoded frame.
  int length = static_cast<int>(kLiveBufferBytes);
  const int result = encoders_.Encode(CEncoderSet::kSoftwareMpeg4, camera, picture_.get(), width,
                                      height, format == 1 ? 1 : 0, frame_.get(), &length, quality,
                                      keyRequest_[camera], kSnapshotInitValue, 0, false);
  if (result < 0 || length <= 0) return;  // an encoder failure is not answered
  if (!withText) textLength = 0;
  // All four characters are sent, the closing zero included, because the views below are given the
  // length 4.
  const char mark[4] = {'U', result == 1 ? 'I' : 'P', LiveResolutionCharacter(width, height), 0};
  std::string data(reinterpret_cast<const char*>(frame_.get()), static_cast<size_t>(length));
  data.append(reinterpret_cast<const char*>(text_.get()), textLength);
  // Held until the function returns, so that no other send of the session falls between the reply
  // and its data pieces.
  auto whole = session.HoldSends();
  // Counts frame and text together. For "DG" the frame length follows separately: 5000 bytes of
  // frame with 200 of text give a total of 5200 and a length of 5000, which shows where the text
  // begins.
  const std::string total = Padded(static_cast<long long>(data.size()), 8);
  const int sent =
      withText ? SendReply(session, RPL_DG,
                           {LocalDateText(), LocalTimeText(), std::string_view(cameraText, 2),
                            "01", total, std::string_view(mark, 4), Padded(length, 8)})
               : SendReply(session, RPL_DB,
                           {LocalDateText(), LocalTimeText(), std::string_view(cameraText, 2),
                            "01", total, std::string_view(mark, 4)});
  if (sent > 0) SendPieces(session, kSnapshotPieceBytes, static_cast<int>(data.size()), data.data());
}

}  // namespace rgate
