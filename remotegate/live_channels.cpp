/*
 * Decides which channel sends next and builds its message in either of two ways. Make chooses
 * between the recorder's own encoded frame and a raw picture that is scaled and encoded again;
 * both paths write the frame behind room left for the header, which Make fills in last.
 * LiveChannel carries the state from one frame to the next: while `started` is false a key frame
 * is asked for, and a failed Make clears it again.
 */
#include "remotegate/live_channels.h"

#include <cstdio>
#include <cstring>

#include "remotegate/live_scaling.h"

namespace rgate {
namespace {

constexpr int kBandwidths[] = {3, 8, 16, 32, 96, 210, 350};
constexpr size_t kHeaderRoom = sizeof(tagLIVE_FRAME_HEADER);
constexpr int kCutHeight = 120;  // sent as 112 lines
constexpr int kSentHeight = 112;

std::unique_ptr<uint8_t[]> Buffer(uint32_t bytes) {
  return std::unique_ptr<uint8_t[]>(new uint8_t[bytes]);  // pages are taken as written
}

}  // namespace

void ApplyChannelMask(LiveChannelArray& channels, uint32_t mask, const CameraAllowance& allowed) {
  for (int i = 0; i < kLiveChannels; ++i) {
    LiveChannel& ch = channels[i];
    if ((mask >> i & 1u) != 0 && allowed[i]) {
      // A first request restarts the stream. Since `known` then stays set, a channel that is
      // dropped and requested again keeps `started` as it was. A mask of 5 requests channels 0 and
      // 2.
      if (!ch.requested && !ch.known) ch.started = false;
      ch.requested = true;
      ch.known = true;
    } else {
      ch.requested = false;
      if (!ch.known) ch.started = false;
    }
  }
}

int ModemSpeedCode(uint8_t requestDigit, int serverCode) {
  // The digit is a character: '3' gives 3, while '0', '8' or a zero byte falls back to the
  // server's code.
  return requestDigit >= '1' && requestDigit <= '7' ? requestDigit - '0' : serverCode;
}

// Code 1 gives 3 and code 6 gives 210; a code outside 1 to 7 gives 0, which leaves the encoder
// working by quality.
int BandwidthOfModemSpeed(int code) { return code >= 1 && code <= 7 ? kBandwidths[code - 1] : 0; }

int FindChannelWithNewFrame(const LiveChannelArray& channels,
                            const uint32_t (&newest)[kLiveSequenceEntries], int from, int count) {
  if (count <= 0 || count > kLiveChannels) count = kLiveChannels;
  for (int step = 0; step < count; ++step) {
    // With `from` 6 and `count` 8 the order is 6, 7, 0 and so on to 5. `from` must not be
    // negative, as the remainder would then be a negative index.
    const int c = (from + step) % count;
    // Compared in 64 bits, so the initial -1 differs from every 32-bit sequence and a channel that
    // has sent nothing qualifies at once.
    if (channels[c].requested && static_cast<int64_t>(newest[c]) != channels[c].lastSentSequence)
      return c;
  }
  return -1;
}

CLiveFrameMaker::CLiveFrameMaker(int initValue, bool recreateOnQuality)
    : initValue_(initValue),
      recreateOnQuality_(recreateOnQuality),
      raw_(Buffer(kLiveBufferBytes)),
      scaled_(Buffer(kLiveBufferBytes)),
      reencoded_(Buffer(kHeaderRoom + kLiveBufferBytes)),
      encoded_(Buffer(kHeaderRoom + kLiveBufferBytes)),
      extra_(Buffer(kLiveExtraBytes)) {
  encoders_.Initialize();
}

CLiveFrameMaker::~CLiveFrameMaker() = default;

// The returned message points into this object's buffers, so it must be used up before the next
// Make overwrites it, whatever the channel.
LiveFrame CLiveFrameMaker::Make(int channel, LiveChannel& state, const tagLIVE_REQUEST& request,
                                int serverModemCode) {
  LiveFrame frame;
  tagLIVE_FRAME_HEADER& header = frame.header;
  header.code[0] = 'I';
  header.code[1] = 'R';
  header.channel = static_cast<uint8_t>(channel);
  header.continuation = 1;
  const int modem = ModemSpeedCode(request.modemSpeed, serverModemCode);
  const bool smaller = request.sizeMode != 0 || modem >= 1;
  if (smaller || request.quality != 0) {
    // The order matters: 70 is the default for a smaller picture and a requested 10 to 99 replaces
    // it. A quality of 5 with a modem speed gives 70; a quality of 5 alone keeps the channel's
    // earlier value.
    if (smaller) state.quality = 70;
    if (request.quality >= 10 && request.quality <= 99) state.quality = request.quality;
    // The encoder is made again only when the quality it encodes at changes.
    const bool recreate = recreateOnQuality_ && state.encodedQuality != state.quality;
    state.encodedQuality = state.quality;
    frame.outcome = MakeReencoded(channel, state, request, BandwidthOfModemSpeed(modem), recreate,
                                  header);
    frame.message = reencoded_.get();
  } else {
    frame.outcome = MakeEncoded(channel, state, header);
    frame.message = encoded_.get();
  }
  // The header goes in front of the frame: the message is one run of bytes.
  if (frame.outcome > 0) std::memcpy(frame.message, &header, kHeaderRoom);
  state.failed = frame.outcome <= 0;
  // A stream that missed a frame starts again with a key frame.
  if (frame.outcome <= 0) state.started = false;
  return frame;
}

int CLiveFrameMaker::MakeEncoded(int channel, LiveChannel& state, tagLIVE_FRAME_HEADER& header) {
  LiveFrameInfo info;
  const int length =
      ReadEncodedLiveFrame(channel, !state.started, &state.lastKeySequence,
                           state.lastTakenSequence, encoded_.get() + kHeaderRoom, kLiveBufferBytes,
                           extra_.get(), &info);
  // Advances even when no frame came, provided the read reported a sequence, so
  // FindChannelWithNewFrame does not pick the same one again. The last taken sequence is kept
  // after a delivered frame and otherwise falls back to -1.
  if (info.sequence >= 0) state.lastSentSequence = info.sequence;
  state.lastTakenSequence = length > 0 ? info.sequence : -1;
  if (length <= 0) return length;
  std::memcpy(header.time, &info.time, sizeof header.time);
  header.kind = info.kind;
  header.frameType = info.frameType;
  header.width = info.width;
  header.height = info.height;
  // Tested before `started` is set, so the first frame of a stream is the one marked 0.
  if (!state.started) header.continuation = 0;
  state.started = true;
  std::memcpy(encoded_.get() + kHeaderRoom + length, extra_.get(), info.extraLength);
  // `length` covers the frame alone and `total` adds the extra data: 5000 and 40 give 5040.
  header.length = static_cast<uint32_t>(length);
  header.total = static_cast<uint32_t>(length) + info.extraLength;
  return length;
}

int CLiveFrameMaker::MakeReencoded(int channel, LiveChannel& state, const tagLIVE_REQUEST& request,
                                   int bandwidth, bool recreate, tagLIVE_FRAME_HEADER& header) {
  tagLIVE_IMAGE_INFO info{};
  const int read = ReadRawLivePicture(channel, &info, raw_.get(), kLiveBufferBytes, extra_.get());
  if (read <= 0) return read;
  const int format = info.pixelFormat == 1 ? 1 : 0;
  const int W = static_cast<int>(info.width), H = static_cast<int>(info.height);
  // 4:2:2 takes 2 bytes a pixel and 24-bit takes 3, so 704 x 480 in 4:2:2 needs 675,840. The
  // product is formed in 64 bits so that large sizes do not wrap before the test.
  const uint64_t needed = static_cast<uint64_t>(W) * static_cast<uint64_t>(H) * (format ? 2 : 3);
  if (W <= 0 || H <= 0 || static_cast<uint64_t>(read) < needed) return 0;
  const uint8_t* picture = raw_.get();
  int width = W, height = H, w = 0, h = 0, encodedFormat = format;
  GetScaledSize(request.sizeMode, W, H, &w, &h);
  if (w > 0 && h > 0 && (w != W || h != H)) {
    // A scaled height of 120 is announced and encoded as 112 lines. The planar scaler is told both
    // heights; the other one fills all 120 lines and the encoder is given 112.
    const int sent = h == kCutHeight ? kSentHeight : h;
    // A 4:2:2 picture is scaled straight into the encoder's 4:2:0 planes.
    const bool planar =
        format == 1 && ScaleLivePictureToYuv420(raw_.get(), W, H, w, h, sent, scaled_.get());
    // When neither scaler succeeds, the picture goes out at its full size.
    if (planar || ScaleLivePicture(format, raw_.get(), W, H, scaled_.get(), w, h)) {
      picture = scaled_.get();
      width = w;
      height = sent;
      if (planar) encodedFormat = CEncoderSet::kFormatYuv420;
    }
  }
  // The capacity stops short of the buffer's end, leaving room for the text copied behind the
  // frame.
  int length = static_cast<int>(kLiveBufferBytes - kLiveExtraBytes);
  const int result = encoders_.Encode(CEncoderSet::kSoftwareMpeg4, channel, picture, width,
                                      height, encodedFormat, reencoded_.get() + kHeaderRoom, &length,
                                      state.quality,
                                      !state.started, initValue_, bandwidth, recreate);
  if (result < 0) return -3;
  if (length <= 0) return 0;
  std::memcpy(header.time, &info.time, sizeof header.time);
  header.kind = 'U';
  header.frameType = result == 1 ? 'I' : 'P';
  header.width = static_cast<uint16_t>(width);
  header.height = static_cast<uint16_t>(height);
  // The stream counts as started once a key frame is out; after any other frame the next picture
  // asks for one again.
  if (result == 1) {
    if (!state.started) header.continuation = 0;
    state.started = true;
  }
  std::memcpy(reencoded_.get() + kHeaderRoom + length, extra_.get(), info.textLength);
  header.length = static_cast<uint32_t>(length);
  header.total = static_cast<uint32_t>(length) + info.textLength;
  return length;
}

tagLIVE_STATUS MakeLiveStatus(int channel, const char* code) {
  tagLIVE_STATUS status{};
  char digits[4];
  // The double remainder keeps the number within two digits: 7 gives "07", 132 gives "32" and -1
  // gives "99".
  std::snprintf(digits, sizeof digits, "%02d", (channel % 100 + 100) % 100);
  std::memcpy(status.code, "XX", 2);
  std::memcpy(status.channel, digits, 2);
  std::memcpy(status.zero, "00", 2);
  // Copies four bytes without looking for an end, so `code` must have at least that many.
  std::memcpy(status.status, code, 4);
  return status;
}

}  // namespace rgate
