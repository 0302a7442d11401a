#pragma once
// The event notice as remote monitoring clients get it: the UDP datagram
// (six words, the method-and-code text, the local time) and the "EM" record
// pushed to registered main-port clients. Integers are 32-bit little-endian.

#include <cstdint>
#include <string>

#include "common/records/program_records.h"
#include "platform/win/systime.h"

namespace rgate {

struct NoticeWords {
  int32_t word[6] = {};  // 11, kind, source, state or index, then two values
};

// Remembers the relay states of the last I/O notice: a kind-6 notice carries
// the first state that changed since (one change a notice).
class CNoticeStates {
 public:
  NoticeWords Words(const dvr::records::tagEVENT_NOTICE& notice);

 private:
  uint8_t last_[16] = {};
};

// "%d%s": the notify method, then the main code.
std::string NoticeText(int method, const std::string& mainCode);
// 44 + n bytes.
std::string BuildNoticeDatagram(const NoticeWords& words, const std::string& text,
                                const win::SYSTEMTIME& time);
// "EM", the six words, the time, n as a u32 and the text: 46 + n bytes.
std::string BuildEventRecord(const NoticeWords& words, const std::string& text,
                             const win::SYSTEMTIME& time);

}  // namespace rgate
