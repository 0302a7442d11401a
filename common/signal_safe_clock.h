#pragma once
// Local wall-clock time that can be read inside a signal handler.
//
// localtime_r may take locks and read time-zone files, so it cannot run in a
// signal handler. The offset of local time from UTC is therefore taken in
// advance (PrepareLocalTimeOffset, outside any handler) and the broken-down
// time is computed from clock_gettime with plain arithmetic. A daylight-saving
// change after the last preparation shows as a one-hour error until the
// offset is prepared again.

#include <cstdint>

namespace dvr {

struct CivilTime {
  int year;    // e.g. 2024
  int month;   // 1..12
  int day;     // 1..31
  int hour;    // 0..23
  int minute;  // 0..59
  int second;  // 0..59
};

// The calendar date and time of `secondsSinceEpoch` (proleptic Gregorian,
// no time zone applied). Pure arithmetic; safe anywhere.
CivilTime CivilTimeFromEpoch(std::int64_t secondsSinceEpoch);

// Takes the current offset of local time from UTC (not async-signal-safe).
void PrepareLocalTimeOffset();

// The current local time using the prepared offset (async-signal-safe).
CivilTime SignalSafeLocalTime();

}  // namespace dvr
