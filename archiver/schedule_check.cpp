/*
 * Goes through the schedule in order and picks the first entry due in local time, recording the
 * start for later calls.
 */
#include "archiver/schedule_check.h"

namespace archiver {

int DueScheduleEntry(const std::vector<tagBACKUP_SCHEDULE>& schedule, std::time_t now,
                     std::time_t* lastStart, bool jobRunning) {
  std::tm local{};
  if (jobRunning || !lastStart || !::localtime_r(&now, &local)) return -1;
  for (size_t i = 0; i < schedule.size(); ++i) {
    const tagBACKUP_SCHEDULE& e = schedule[i];
    if (!e.active || !e.hasStart || e.weekdays[size_t(local.tm_wday)] != 1 ||
        e.hour != local.tm_hour || e.minute != local.tm_min)
      continue;
    // Whole minutes are compared: 119 seconds give 1 and hold the entry back, 120 give 2.
    if ((now - *lastStart) / 60 <= 1) continue;
    *lastStart = now;
    return int(i);
  }
  return -1;
}

}  // namespace archiver
