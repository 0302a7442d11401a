#include "platform/recstore/time_util.h"

#include <ctime>

namespace recstore {
namespace {

uint32_t ShiftDay(uint32_t dayKey, int days) {
  std::tm tm{};
  tm.tm_year = int(dayKey / 10000) - 1900;
  tm.tm_mon = int(dayKey / 100 % 100) - 1;
  tm.tm_mday = int(dayKey % 100) + days;
  tm.tm_hour = 12;  // clear of daylight-saving edges
  std::mktime(&tm);
  return uint32_t((tm.tm_year + 1900) * 10000 + (tm.tm_mon + 1) * 100 + tm.tm_mday);
}

}  // namespace

SYSTEMTIME DayFromKey(uint32_t dayKey) {
  std::tm tm{};
  tm.tm_year = int(dayKey / 10000) - 1900;
  tm.tm_mon = int(dayKey / 100 % 100) - 1;
  tm.tm_mday = int(dayKey % 100);
  tm.tm_hour = 12;
  std::mktime(&tm);
  SYSTEMTIME t{};
  t.wYear = uint16_t(dayKey / 10000);
  t.wMonth = uint16_t(dayKey / 100 % 100);
  t.wDay = uint16_t(dayKey % 100);
  t.wDayOfWeek = uint16_t(tm.tm_wday);
  return t;
}

uint32_t NextDayKey(uint32_t dayKey) { return ShiftDay(dayKey, 1); }
uint32_t PreviousDayKey(uint32_t dayKey) { return ShiftDay(dayKey, -1); }

}  // namespace recstore
