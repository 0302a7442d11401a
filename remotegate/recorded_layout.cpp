/*
 * Turns stored frames, maps and integers into the bytes of the replies, and reads binary integers
 * back out of requests. Frame replies come in two forms: fixed-width text from FrameReplyParams
 * and a little-endian binary header from WriteStepHeader, which StepHeader wraps in a string.
 * Fields have no separators, so a changed width shifts everything behind it. The functions keep no
 * state and can be called in any order.
 */
#include "remotegate/recorded_layout.h"

#include <cstdio>
#include <cstring>

#include "remotegate/reply_builder.h"

namespace rgate {

char CodecLetter(int codec) {
  switch (codec) {
    case 0:
      return 'J';
    case 1:
      return 'H';
    case 2:
      return 'M';
    case 3:
      return 'V';
    case 5:
      return 'E';
    case 6:
      return 'U';
    case 7:
      return 'D';
    case 8:
      return 'L';
    // Kind 4 has no case and lands here with the unknown kinds.
    default:
      return '0';
  }
}

char RecordedResolutionChar(int sizeCode) {
  if (sizeCode < 0 || sizeCode > 35) return '0';
  // Ten digits and 26 letters cover 0 to 35: code 12 gives 'a' + 2 = 'c', and 35 gives 'z'.
  const char c =
      sizeCode < 10 ? static_cast<char>('0' + sizeCode) : static_cast<char>('a' + sizeCode - 10);
  return c == '2' ? '6' : c;
}

std::string ErrorReply(std::string_view code) {
  std::string reply = "EX";
  // A longer code is cut to two characters. The fill to 32 makes "EX" plus the 30 parameter bytes
  // its table row states.
  reply.append(code.substr(0, 2));
  reply.resize(32, '\0');
  return reply;
}

std::string MapReply(std::string_view code, const uint8_t* map, int length) {
  std::string reply(code);
  reply.append(18, '\0');
  // The length stands at parameter offset 18, and 18 + 8 + 4 gives the 30 bytes before the map.
  PadNumber(reply, length, 8);
  reply.append(4, '\0');
  reply.append(reinterpret_cast<const char*>(map), static_cast<size_t>(length));
  return reply;
}

std::string FrameReplyParams(const recstore::tagSAVEPARAM& frame, std::string_view camera,
                             long long dataLength, bool atRestart, long long pictureLength) {
  char time[32];
  // The remainders hold each field to its width, so the text has the 14 characters taken below.
  std::snprintf(time, sizeof time, "%04d%02d%02d%02d%02d%02d", frame.time.wYear % 10000,
                frame.time.wMonth % 100, frame.time.wDay % 100, frame.time.wHour % 100,
                frame.time.wMinute % 100, frame.time.wSecond % 100);
  std::string params(time, 14);
  params.append(camera.substr(0, 2));
  // A short camera text is filled with zeros to keep later offsets fixed: 16 plus 2 mode digits
  // puts the data length at 18.
  params.resize(16, '0');
  PadNumber(params, frame.mode % 100, 2);
  PadNumber(params, dataLength, 8);
  params += CodecLetter(frame.codec);
  params += frame.keyFrame != 0 ? 'I' : 'P';
  params += RecordedResolutionChar(frame.sizeCode);
  params += atRestart ? '1' : '0';
  // A length of 0 is still written; only a negative one leaves the field out.
  if (pictureLength >= 0) PadNumber(params, pictureLength, 8);
  return params;
}

void WriteStepHeader(char* out, const recstore::tagSAVEPARAM& frame, int keyFlag) {
  const bool audio = frame.audio != 0;
  // The lambdas hold out by reference, so they advance the same pointer as the plain writes, and
  // the statement order is the layout. For sound, the mode, codec, key flag and resolution bytes
  // are zero.
  auto le16 = [&out](uint32_t v) {
    *out++ = static_cast<char>(v & 0xFF);
    *out++ = static_cast<char>((v >> 8) & 0xFF);
  };
  auto le32 = [&le16](uint32_t v) {
    le16(v & 0xFFFF);
    le16(v >> 16);
  };
  le16(frame.time.wYear);
  *out++ = static_cast<char>(frame.time.wMonth);
  *out++ = static_cast<char>(frame.time.wDay);
  *out++ = static_cast<char>(frame.time.wHour);
  *out++ = static_cast<char>(frame.time.wMinute);
  *out++ = static_cast<char>(frame.time.wSecond);
  le16(frame.time.wMilliseconds);
  *out++ = '\0';
  *out++ = static_cast<char>(frame.camera);
  *out++ = static_cast<char>(audio ? 1 : 0);
  *out++ = static_cast<char>(audio ? 0 : frame.mode);
  le32(frame.dataLength);
  *out++ = static_cast<char>(audio ? 0 : frame.codec);
  *out++ = static_cast<char>(audio ? 0 : keyFlag);
  *out++ = audio ? '\0' : RecordedResolutionChar(frame.sizeCode);
  // The second copy of the length fills bytes 20 to 23, the first 13 to 16; the closing zero is
  // byte 24.
  le32(frame.dataLength);
  *out = '\0';
}

std::string StepHeader(const recstore::tagSAVEPARAM& frame, int keyFlag) {
  // Sized beforehand, because WriteStepHeader does not check the room it has.
  std::string h(kStepHeaderBytes, '\0');
  WriteStepHeader(h.data(), frame, keyFlag);
  return h;
}

namespace {

struct SizeRow {
  int code;
  PictureSize search, playback;
};

// The two columns differ for codes 6, 10, 13 and 14. Code 11 has no row and takes the callers'
// defaults.
constexpr SizeRow kSizes[] = {
    {0, {320, 240}, {320, 240}},  {1, {352, 288}, {352, 288}},  {2, {640, 240}, {640, 240}},
    {3, {704, 288}, {704, 288}},  {4, {640, 480}, {640, 480}},  {5, {704, 576}, {704, 576}},
    {6, {640, 240}, {352, 240}},  {7, {352, 240}, {352, 240}},  {8, {720, 480}, {720, 480}},
    {9, {720, 240}, {720, 240}},  {10, {320, 240}, {704, 576}}, {12, {720, 576}, {720, 576}},
    {13, {720, 288}, {704, 288}}, {14, {720, 288}, {704, 288}}, {15, {704, 480}, {704, 480}},
    {16, {704, 240}, {704, 240}}, {17, {160, 120}, {160, 120}}, {18, {160, 112}, {160, 112}},
    {19, {176, 144}, {176, 144}}, {20, {176, 112}, {176, 112}}, {21, {180, 144}, {180, 144}},
    {22, {180, 112}, {180, 112}}, {23, {368, 240}, {368, 240}}, {24, {368, 288}, {368, 288}},
    {25, {160, 112}, {160, 112}},
};

const SizeRow* FindSize(int code) {
  for (const SizeRow& row : kSizes)
    if (row.code == code) return &row;
  return nullptr;
}

}  // namespace

PictureSize SearchPictureSize(int sizeCode) {
  const SizeRow* row = FindSize(sizeCode);
  return row ? row->search : PictureSize{320, 240};
}

PictureSize PlaybackPictureSize(int sizeCode) {
  const SizeRow* row = FindSize(sizeCode);
  return row ? row->playback : PictureSize{352, 240};
}

bool IsRequestDate(int year, int month, int day, int hour) {
  // Each field is tested on its own, so 30 February passes. The year is the one field that cannot
  // be left out with -1.
  if (year < 2000 || year > 3000) return false;
  if (month != -1 && (month < 1 || month > 12)) return false;
  if (day != -1 && (day < 1 || day > 31)) return false;
  return hour == -1 || (hour >= 0 && hour <= 24);
}

void PutLe16(std::string& out, uint32_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}

void PutLe32(std::string& out, uint32_t value) {
  // Low half first: 0x11223344 goes out as 44 33 22 11.
  PutLe16(out, value & 0xFFFF);
  PutLe16(out, value >> 16);
}

void PutBe16(std::string& out, uint32_t value) {
  out += static_cast<char>((value >> 8) & 0xFF);
  out += static_cast<char>(value & 0xFF);
}

void PutBeTime(std::string& out, const recstore::SYSTEMTIME& t) {
  PutBe16(out, t.wYear);
  out += static_cast<char>(t.wMonth);
  out += static_cast<char>(t.wDay);
  out += static_cast<char>(t.wHour);
  out += static_cast<char>(t.wMinute);
  out += static_cast<char>(t.wSecond);
  PutBe16(out, t.wMilliseconds);
}

uint32_t ReadLe16(const char* at) {
  // Read as unsigned, so a byte from 0x80 up does not spread its sign into the higher bits: FF 01
  // gives 0x01FF.
  const auto* p = reinterpret_cast<const uint8_t*>(at);
  return p[0] | (uint32_t(p[1]) << 8);
}

uint32_t ReadLe32(const char* at) { return ReadLe16(at) | (ReadLe16(at + 2) << 16); }

uint32_t ReadBe16(const char* at) {
  const auto* p = reinterpret_cast<const uint8_t*>(at);
  return (uint32_t(p[0]) << 8) | p[1];
}

}  // namespace rgate
