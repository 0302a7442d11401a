#include "platform/recstore/time_util.h"

#include <chrono>

namespace recstore {
namespace {

// Day keys are calendar dates: plain date arithmetic, no time zone (the C
// library's mktime would read the zone file on every call).
std::chrono::sys_days DaysOf(uint32_t dayKey) {
  return std::chrono::year_month_day{std::chrono::year(int(dayKey / 10000)),
                                     std::chrono::month(dayKey / 100 % 100),
                                     std::chrono::day(dayKey % 100)};
}

uint32_t KeyOf(std::chrono::sys_days days) {
  const std::chrono::year_month_day date{days};
  return uint32_t(int(date.year()) * 10000 + int(unsigned(date.month())) * 100 +
                  int(unsigned(date.day())));
}

}  // namespace

SYSTEMTIME DayFromKey(uint32_t dayKey) {
  SYSTEMTIME t{};
  t.wYear = uint16_t(dayKey / 10000);
  t.wMonth = uint16_t(dayKey / 100 % 100);
  t.wDay = uint16_t(dayKey % 100);
  t.wDayOfWeek = uint16_t(std::chrono::weekday(DaysOf(dayKey)).c_encoding());
  return t;
}

uint32_t NextDayKey(uint32_t dayKey) { return KeyOf(DaysOf(dayKey) + std::chrono::days(1)); }
uint32_t PreviousDayKey(uint32_t dayKey) { return KeyOf(DaysOf(dayKey) - std::chrono::days(1)); }

SYSTEMTIME MinuteFromKey(uint64_t minuteKey) {
  SYSTEMTIME t = DayFromKey(uint32_t(minuteKey / 10000));
  t.wHour = uint16_t(minuteKey / 100 % 100);
  t.wMinute = uint16_t(minuteKey % 100);
  return t;
}

}  // namespace recstore
