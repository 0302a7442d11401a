/*
 * Turns seconds since 1970 into calendar fields with integer arithmetic and adds a UTC offset kept
 * in an atomic. Until PrepareLocalTimeOffset has stored one, the local time reads as UTC.
 */
#include "common/signal_safe_clock.h"

#include <atomic>
#include <ctime>

namespace dvr {

namespace {

std::atomic<long> g_localOffsetSeconds{0};
// A lock inside the atomic could deadlock a handler that interrupted its holder.
static_assert(std::atomic<long>::is_always_lock_free);

// Days since 1970-01-01 to a civil date (H. Hinnant's algorithm).
void CivilFromDays(std::int64_t days, int& year, int& month, int& day) {
  // Counts from 1 March of year 0, which puts the leap day at the end of the counted year.
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const std::int64_t dayOfEra = days - era * 146097;
  const std::int64_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  // Months count from March as 0. Day 0 of 1970 gives dayOfYear 306 and monthIndex 10, hence
  // January, and the year is raised by one.
  const std::int64_t monthIndex = (5 * dayOfYear + 2) / 153;
  day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
  month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
  year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
}

}  // namespace

CivilTime CivilTimeFromEpoch(std::int64_t secondsSinceEpoch) {
  std::int64_t days = secondsSinceEpoch / 86400;
  std::int64_t rest = secondsSinceEpoch % 86400;
  // Division truncates toward zero: second -1 gives day 0, rest -1, corrected to day -1, rest
  // 86399, which is 23:59:59.
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  CivilTime t{};
  CivilFromDays(days, t.year, t.month, t.day);
  t.hour = static_cast<int>(rest / 3600);
  t.minute = static_cast<int>(rest % 3600 / 60);
  t.second = static_cast<int>(rest % 60);
  return t;
}

void PrepareLocalTimeOffset() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (localtime_r(&now, &local) != nullptr) {
    g_localOffsetSeconds.store(local.tm_gmtoff, std::memory_order_relaxed);
  }
}

CivilTime SignalSafeLocalTime() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return CivilTimeFromEpoch(static_cast<std::int64_t>(now.tv_sec) +
                            g_localOffsetSeconds.load(std::memory_order_relaxed));
}

}  // namespace dvr
