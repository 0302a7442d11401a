#pragma once
// The schedule check: which entry of the backup schedule starts now. An
// entry starts when it is active, has a start time equal to the current hour
// and minute and its weekday flag (0 Sunday) for today is set, no job runs,
// and more than one whole minute has passed since the last scheduled start
// (the checks come twice a minute; this keeps a second start out of the same
// minute, and a second entry out of the same pass).

#include <ctime>
#include <vector>

#include "archiver/backup_schedule.h"

namespace archiver {

// The index of the entry to start, with *lastStart set to now; -1 when none.
// lastStart is 0 before the first scheduled start.
int DueScheduleEntry(const std::vector<tagBACKUP_SCHEDULE>& schedule, std::time_t now,
                     std::time_t* lastStart, bool jobRunning);

}  // namespace archiver
