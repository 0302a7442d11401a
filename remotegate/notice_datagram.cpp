/*
 * Turns a recorder notice into the bytes that clients receive. CNoticeStates::Words makes the six
 * words, NoticeText the text, and the two builders join them with the time in their own field
 * order. The integers are written byte by byte, so the result does not depend on the machine's
 * byte order.
 */
#include "remotegate/notice_datagram.h"


namespace rgate {
namespace {

constexpr int kNoticeKindSensor = 1;
constexpr int kNoticeKindIo = 6;

// Lowest byte first: 11 is written as 0B 00 00 00.
void AppendU32(std::string& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

void AppendWords(std::string& out, const NoticeWords& words) {
  for (int32_t w : words.word) AppendU32(out, static_cast<uint32_t>(w));
}

// Writes 16 bytes. The weekday and milliseconds keep their places but are sent as 0.
void AppendTime(std::string& out, win::SYSTEMTIME time) {
  time.wDayOfWeek = 0;
  time.wMilliseconds = 0;
  const uint16_t fields[8] = {time.wYear,   time.wMonth,  time.wDayOfWeek, time.wDay,
                              time.wHour,   time.wMinute, time.wSecond,    time.wMilliseconds};
  for (uint16_t f : fields) {
    out.push_back(static_cast<char>(f & 0xFF));
    out.push_back(static_cast<char>(f >> 8));
  }
}

}  // namespace

// Calling this has a side effect for kind 6: the reported change is stored as known, so call it
// once for each notice.
NoticeWords CNoticeStates::Words(const dvr::records::tagEVENT_NOTICE& notice) {
  NoticeWords w;
  w.word[0] = 11;
  w.word[1] = notice.kind;
  w.word[2] = static_cast<int32_t>(notice.cameraMask);
  w.word[3] = notice.index;
  w.word[4] = -1;
  w.word[5] = -1;
  if (notice.kind == kNoticeKindSensor) {
    w.word[4] = 2;
    w.word[5] = 1;
  } else if (notice.kind == kNoticeKindIo) {
    // Word 3 stays -1 when no relay differs from the remembered states.
    w.word[3] = -1;
    for (int i = 0; i < 16; ++i) {
      if (notice.relayStates[i] == last_[i]) continue;
      last_[i] = notice.relayStates[i];
      w.word[3] = i;
      w.word[4] = 1;
      w.word[5] = notice.relayStates[i];
      // Further changes are not stored, so they still differ when the next kind-6 notice comes.
      break;
    }
  }
  return w;
}

// Nothing separates the parts: method 2 and code "A1" give "2A1".
std::string NoticeText(int method, const std::string& mainCode) {
  return std::to_string(method) + mainCode;
}

std::string BuildNoticeDatagram(const NoticeWords& words, const std::string& text,
                                const win::SYSTEMTIME& time) {
  std::string out;
  AppendWords(out, words);
  AppendU32(out, static_cast<uint32_t>(text.size()));
  out += text;
  AppendTime(out, time);
  return out;
}

// Here the time comes before the text length, while the datagram has it after the text.
std::string BuildEventRecord(const NoticeWords& words, const std::string& text,
                             const win::SYSTEMTIME& time) {
  std::string out = "EM";
  AppendWords(out, words);
  AppendTime(out, time);
  AppendU32(out, static_cast<uint32_t>(text.size()));
  out += text;
  return out;
}

}  // namespace rgate
