#pragma once
// Calendar time in the Windows SYSTEMTIME record, the millisecond tick count
// and sleeping.

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace win {

// A time-out that never ends (waits, locks).
inline constexpr uint32_t INFINITE = 0xFFFFFFFFu;

// The Windows record, field for field; it crosses files and sockets as is.
struct SYSTEMTIME {
  uint16_t wYear;
  uint16_t wMonth;      // 1..12
  uint16_t wDayOfWeek;  // 0 = Sunday
  uint16_t wDay;        // 1..31
  uint16_t wHour;
  uint16_t wMinute;
  uint16_t wSecond;
  uint16_t wMilliseconds;
};
static_assert(sizeof(SYSTEMTIME) == 16, "SYSTEMTIME is eight 16-bit fields");

// The current local time, to the millisecond.
SYSTEMTIME GetLocalTime();

// A time from its fields (the day of the week left 0).
constexpr SYSTEMTIME MakeSystemTime(int year, int month, int day, int hour = 0, int minute = 0,
                                    int second = 0, int milliseconds = 0) {
  return SYSTEMTIME{uint16_t(year),   uint16_t(month),  0, uint16_t(day), uint16_t(hour),
                    uint16_t(minute), uint16_t(second), uint16_t(milliseconds)};
}

// Local broken-down time and back. The day of the week is taken from the date.
SYSTEMTIME SystemTimeFromTm(const std::tm& tm, uint16_t milliseconds = 0);
std::tm TmFromSystemTime(const SYSTEMTIME& st);

// time_t as local time and back; nullopt for a date the C library cannot
// represent or a SYSTEMTIME that is not a valid date.
SYSTEMTIME SystemTimeFromTimeT(std::time_t t);
std::optional<std::time_t> TimeTFromSystemTime(const SYSTEMTIME& st);

// True when year, month, day, hour, minute, second and milliseconds form a
// real moment (the day of the week is not checked).
bool IsValidSystemTime(const SYSTEMTIME& st);

// "YYYYMMDDhhmmss" ("%04d%02d%02d%02d%02d%02d") and back. The parse wants
// exactly 14 digits forming a valid date and time; milliseconds become 0.
std::string FormatTimeStamp14(const SYSTEMTIME& st);
std::optional<SYSTEMTIME> ParseTimeStamp14(std::string_view text);

// Milliseconds since boot (CLOCK_MONOTONIC), wrapping at 2^32 like the
// Windows tick count (about 49.7 days).
uint32_t GetTickCount();

// Milliseconds from `earlier` to `later`, right across one wrap of the count.
constexpr uint32_t TickDiff(uint32_t later, uint32_t earlier) { return later - earlier; }

void Sleep(uint32_t milliseconds);

}  // namespace win
