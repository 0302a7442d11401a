#pragma once
// The scheduled volume-file backup without its window: the volume files
// recorded since the total resume position, with their day indexes, copied
// whole under the entry's target root: one folder "AB<stamp>_NN_<drive>" a
// drive run, or with a folder limit "AB<stamp>" folders of at most that
// size. A limit below one volume (64 MB) would copy nothing and is taken as
// no limit. The last copied time becomes the total resume position (saved).
// A full target with the overwrite rule on frees the oldest backup folder
// and starts again, at most kMostOverwrites times.

#include "archiver/backup_volume_manager.h"
#include "archiver/scheduled_database_job.h"

namespace archiver {

// The last copy result: 1 done, -1 failed, -2 target full; 0 when nothing
// was copied.
int RunScheduledVolumeJob(const tagBACKUP_SCHEDULE& entry, CBackupSettings& settings,
                          CBackupVolumeManager& manager, const ScheduledJobHooks& hooks);

// The overwrite rule's disk-full handler: deletes the oldest backup folder
// under the root unless it is the target itself; 1 when one was deleted.
int FreeOldestBackup(const std::string& root, const std::string& target,
                     const std::function<void(const std::string&)>& row);

}  // namespace archiver
