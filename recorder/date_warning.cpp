/*
 * Turns the configured start date, hour and minute into a local time and tests whether a term in
 * days has passed since then.
 */
#include "recorder/date_warning.h"

namespace recorder {

std::optional<std::time_t> DateWarningStart(const int32_t (&date)[3], const int32_t (&time)[2]) {
  if (date[0] <= 0 || date[1] < 1 || date[1] > 12 || date[2] < 1 || date[2] > 31) return {};
  std::tm start{};
  start.tm_year = date[0] - 1900;
  start.tm_mon = date[1] - 1;
  start.tm_mday = date[2];
  start.tm_hour = time[0];
  start.tm_min = time[1];
  // Lets mktime decide whether daylight saving applied on that day.
  start.tm_isdst = -1;
  const std::time_t from = std::mktime(&start);
  if (from == static_cast<std::time_t>(-1)) return {};
  return from;
}

bool DateWarningDue(bool use, int termDays, std::optional<std::time_t> start, std::time_t now) {
  if (!use || !start) return false;
  // Widened first: a term of 24,856 days already exceeds 32-bit seconds.
  return static_cast<int64_t>(now) - static_cast<int64_t>(*start) >=
         static_cast<int64_t>(termDays) * 86400;
}

}  // namespace recorder
