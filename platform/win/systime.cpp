/*
 * Converts between SYSTEMTIME, std::tm, time_t and 14-digit text, and reads the system clocks.
 * Clock and time_t values reach SYSTEMTIME through SystemTimeFromTm, in the local time zone.
 * TimeTFromSystemTime and ParseTimeStamp14 check the fields with IsValidSystemTime, while
 * FormatTimeStamp14 and TmFromSystemTime take them as they are.
 */
#include "platform/win/systime.h"

#include <chrono>
#include <cstdio>
#include <thread>

namespace win {

namespace {

// The result has meaning only for a real date, which is why ParseTimeStamp14 validates before
// calling this.
uint16_t DayOfWeek(int year, unsigned month, unsigned day) {
  const std::chrono::year_month_day date{std::chrono::year(year), std::chrono::month(month),
                                         std::chrono::day(day)};
  return static_cast<uint16_t>(std::chrono::weekday(std::chrono::sys_days(date)).c_encoding());
}

}  // namespace

SYSTEMTIME GetLocalTime() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  // Seconds and milliseconds come from one clock reading; with two, a second could pass in between
  // and the parts would disagree.
  SYSTEMTIME st = SystemTimeFromTimeT(now.tv_sec);
  st.wMilliseconds = static_cast<uint16_t>(now.tv_nsec / 1000000);
  return st;
}

SYSTEMTIME SystemTimeFromTm(const std::tm& tm, uint16_t milliseconds) {
  SYSTEMTIME st{};
  // std::tm counts years from 1900 and months from 0: tm_year 124 with tm_mon 0 is January 2024.
  st.wYear = static_cast<uint16_t>(tm.tm_year + 1900);
  st.wMonth = static_cast<uint16_t>(tm.tm_mon + 1);
  st.wDay = static_cast<uint16_t>(tm.tm_mday);
  st.wDayOfWeek = DayOfWeek(st.wYear, st.wMonth, st.wDay);
  st.wHour = static_cast<uint16_t>(tm.tm_hour);
  st.wMinute = static_cast<uint16_t>(tm.tm_min);
  st.wSecond = static_cast<uint16_t>(tm.tm_sec);
  st.wMilliseconds = milliseconds;
  return st;
}

std::tm TmFromSystemTime(const SYSTEMTIME& st) {
  std::tm tm{};
  tm.tm_year = st.wYear - 1900;
  tm.tm_mon = st.wMonth - 1;
  tm.tm_mday = st.wDay;
  tm.tm_hour = st.wHour;
  tm.tm_min = st.wMinute;
  tm.tm_sec = st.wSecond;
  tm.tm_wday = st.wDayOfWeek;
  tm.tm_isdst = -1;  // let the C library decide for the local zone
  return tm;
}

SYSTEMTIME SystemTimeFromTimeT(std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  return SystemTimeFromTm(tm);
}

std::optional<std::time_t> TimeTFromSystemTime(const SYSTEMTIME& st) {
  if (!IsValidSystemTime(st)) return std::nullopt;
  // The milliseconds are dropped here, as std::tm has no field for them.
  std::tm tm = TmFromSystemTime(st);
  const std::time_t t = std::mktime(&tm);
  if (t == static_cast<std::time_t>(-1)) return std::nullopt;
  return t;
}

bool IsValidSystemTime(const SYSTEMTIME& st) {
  const std::chrono::year_month_day date{std::chrono::year(st.wYear),
                                         std::chrono::month(st.wMonth), std::chrono::day(st.wDay)};
  // date.ok() knows month lengths and leap years: 29 February passes for 2024 but not for 2023. A
  // leap second, 60, is refused.
  return st.wYear >= 1601 && date.ok() && st.wHour < 24 && st.wMinute < 60 && st.wSecond < 60 &&
         st.wMilliseconds < 1000;
}

std::string FormatTimeStamp14(const SYSTEMTIME& st) {
  char text[64];
  std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d", st.wYear, st.wMonth, st.wDay,
                st.wHour, st.wMinute, st.wSecond);
  return text;
}

std::optional<SYSTEMTIME> ParseTimeStamp14(std::string_view text) {
  if (text.size() != 14) return std::nullopt;
  // `field` subtracts '0' without checking, so other characters must be refused first.
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  auto field = [&](size_t at, size_t width) {
    uint16_t value = 0;
    for (size_t i = at; i < at + width; ++i) value = static_cast<uint16_t>(value * 10 + (text[i] - '0'));
    return value;
  };
  SYSTEMTIME st{};
  st.wYear = field(0, 4);
  st.wMonth = field(4, 2);
  st.wDay = field(6, 2);
  st.wHour = field(8, 2);
  st.wMinute = field(10, 2);
  st.wSecond = field(12, 2);
  if (!IsValidSystemTime(st)) return std::nullopt;
  st.wDayOfWeek = DayOfWeek(st.wYear, st.wMonth, st.wDay);
  return st;
}

uint32_t GetTickCount() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  // Added up in 64 bits, so that the cast below wraps cleanly: 4294967296 ms becomes 0, as
  // TickDiff expects.
  const uint64_t ms = static_cast<uint64_t>(now.tv_sec) * 1000u +
                      static_cast<uint64_t>(now.tv_nsec) / 1000000u;
  return static_cast<uint32_t>(ms);
}

void Sleep(uint32_t milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace win
