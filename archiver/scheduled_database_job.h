#pragma once
// The scheduled database backup without its window: the entry's cameras
// copied frame by frame from its resume position up to today at its time
// into an "AB<stamp>" folder under its target root. A folder that reaches
// the size limit is followed by a new one, from the last frame saved. The
// position reached is the entry's new resume position (saved). When a save
// fails and the overwrite rule is on, the oldest backup folder is deleted
// and the job starts again, but only while the target is really short of
// space, at most kMostOverwrites times, and never the folder being written.

#include <functional>
#include <string>

#include "archiver/backup_engine.h"
#include "archiver/backup_settings.h"

namespace archiver {

inline constexpr int kMostOverwrites = 3;

struct ScheduledJobHooks {
  // A status row (kinds of CStatusRows).
  std::function<void(int kind, const std::string& first, const std::string& second)> row;
  // The stamp of a new folder's name.
  std::function<std::string()> stamp;
  // True when the target root is short of space; by default free space at
  // or below the settings' reserve.
  std::function<bool(const std::string& root)> targetFull;
};

// The job's result: kCopyDone and the others of CopyRange, 0 when it failed.
int RunScheduledDatabaseJob(tagBACKUP_SCHEDULE& entry, CBackupSettings& settings,
                            CBackupEngine& engine, const ScheduledJobHooks& hooks);

// "<root>\AB<stamp>" (or "<root>/AB<stamp>" under a native root).
std::string AutoFolderName(const std::string& root, const std::string& stamp);

}  // namespace archiver
