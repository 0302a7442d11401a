#pragma once
// Comparisons and keys on SYSTEMTIME values as the database uses them:
// local calendar fields, the day of the week ignored.

#include <cstdint>

#include "platform/win/systime.h"

namespace recstore {

using win::SYSTEMTIME;

// yyyymmddhhmmssmmm as one number, for ordering.
constexpr uint64_t TimeKey(const SYSTEMTIME& t) {
  return ((((uint64_t(t.wYear) * 100 + t.wMonth) * 100 + t.wDay) * 100 + t.wHour) * 100 +
          t.wMinute) * 100000 + uint64_t(t.wSecond) * 1000 + t.wMilliseconds;
}
constexpr uint32_t DayKey(const SYSTEMTIME& t) {
  return (uint32_t(t.wYear) * 100 + t.wMonth) * 100 + t.wDay;
}
constexpr uint64_t MinuteKey(const SYSTEMTIME& t) {
  return (uint64_t(DayKey(t)) * 100 + t.wHour) * 100 + t.wMinute;
}
inline bool IsZeroTime(const SYSTEMTIME& t) { return t.wYear == 0; }

// The date of a day key at 00:00, with its day of the week; and the day after.
SYSTEMTIME DayFromKey(uint32_t dayKey);
uint32_t NextDayKey(uint32_t dayKey);
uint32_t PreviousDayKey(uint32_t dayKey);
// The time at the start of a minute key.
SYSTEMTIME MinuteFromKey(uint64_t minuteKey);

}  // namespace recstore
