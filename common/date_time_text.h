#pragma once
// Date and time texts in the suite's three date orders, and the difference of
// two local times.

#include <ctime>
#include <string>

namespace dvr {

// The date orders: 1 year-month-day, 2 day-month-year, any other value
// month-day-year.
//   mode 1: "2024-03-07 09:05:03"
//   mode 2: "07-03-2024 09:05:03"
//   other:  "03-07-2024 09:05:03"
// `time` is a broken-down local time (tm_year from 1900, tm_mon from 0).
std::string FormatDateTimeByMode(int mode, const std::tm& time);

// The difference of two local times given as calendar fields (full year,
// month 1..12), in seconds: second minus first, negative when the second is
// earlier; daylight-saving changes are taken into account by mktime. 1000 when
// either year is 0 (an unset time) or a time cannot be converted.
int GetTimeDiffSeconds(int year1, int month1, int day1, int hour1, int minute1, int second1,
                       int year2, int month2, int day2, int hour2, int minute2, int second2);

}  // namespace dvr
