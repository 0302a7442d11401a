#pragma once
// The records the central stations receive: 72 bytes with big-endian
// numbers, the sender's address, the time and the machine's serial as texts;
// a point-of-sale record ("EX") carries the collector's record behind them.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/win/systime.h"

namespace rgate {

// The report kinds and their record codes.
enum class CmsReport : int {
  kVideoLoss = 1,  // "VI"
  kMotion = 3,     // "MO"
  kSensor = 4,     // "SI"
  kRelay = 5,      // "RO"
  kDvrState = 8,   // "DS"
  kDisk = 9,       // "HD"
};

inline constexpr size_t kCmsRecordBytes = 72;
// The longest payload a point-of-sale report carries.
inline constexpr size_t kCmsMaxPayloadBytes = 10248;

// The three texts every record carries, each cut to 20 bytes.
struct CmsStamp {
  std::string localAddress;
  std::string timeText;
  std::string serial;
};

// "yyyymmddhhmmssmmm" (17 characters).
std::string CmsTimeText(const win::SYSTEMTIME& time);

// The 72-byte record of `kind`. The first value goes at offset 3 as four
// bytes, for "DS" as its one state byte; the second at offset 7.
std::string BuildCmsRecord(CmsReport kind, uint32_t first, uint32_t second,
                           const CmsStamp& stamp);

// "EX": the 72-byte head (its length as byte 9 x 255 + byte 10) and the
// payload; empty for a payload longer than kCmsMaxPayloadBytes.
std::string BuildCmsPosRecord(std::string_view payload, const CmsStamp& stamp);

// The time inside a collector's point-of-sale record (a SYSTEMTIME at byte
// 276); false when the record is too short for it.
bool PosRecordTime(std::string_view record, win::SYSTEMTIME* time);

}  // namespace rgate
