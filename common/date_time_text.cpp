/*
 * Writes a broken-down time in one of three date orders and measures the gap between two local
 * times. For the gap, ToEpoch lets mktime turn each set of calendar fields into seconds, so the
 * time zone of the process applies.
 */
#include "common/date_time_text.h"

#include <cstdio>
#include <limits>

namespace dvr {

namespace {

constexpr int kUnknownDifference = 1000;

// mktime carries fields that are out of range instead of refusing them: 31 April becomes 1 May.
bool ToEpoch(int year, int month, int day, int hour, int minute, int second, std::time_t& out) {
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  // -1 makes mktime work out whether daylight saving applies on that date.
  local.tm_isdst = -1;
  out = std::mktime(&local);
  return out != static_cast<std::time_t>(-1);
}

}  // namespace

std::string FormatDateTimeByMode(int mode, const std::tm& time) {
  const int year = time.tm_year + 1900;
  const int month = time.tm_mon + 1;
  char text[64];
  switch (mode) {
    case 1:
      std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", year, month, time.tm_mday,
                    time.tm_hour, time.tm_min, time.tm_sec);
      break;
    case 2:
      std::snprintf(text, sizeof text, "%02d-%02d-%04d %02d:%02d:%02d", time.tm_mday, month, year,
                    time.tm_hour, time.tm_min, time.tm_sec);
      break;
    default:
      std::snprintf(text, sizeof text, "%02d-%02d-%04d %02d:%02d:%02d", month, time.tm_mday, year,
                    time.tm_hour, time.tm_min, time.tm_sec);
      break;
  }
  return text;
}

int GetTimeDiffSeconds(int year1, int month1, int day1, int hour1, int minute1, int second1,
                       int year2, int month2, int day2, int hour2, int minute2, int second2) {
  // Tested before any conversion, since mktime might accept year 0 as a real date and give a huge
  // gap.
  if (year1 == 0 || year2 == 0) return kUnknownDifference;
  std::time_t first = 0;
  std::time_t second = 0;
  if (!ToEpoch(year1, month1, day1, hour1, minute1, second1, first) ||
      !ToEpoch(year2, month2, day2, hour2, minute2, second2, second)) {
    return kUnknownDifference;
  }
  // An int holds about 68 years of seconds, so a gap from 1950 to 2024 is cut to the largest int
  // instead of wrapping.
  const long long difference = static_cast<long long>(second) - static_cast<long long>(first);
  if (difference > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (difference < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(difference);
}

}  // namespace dvr
