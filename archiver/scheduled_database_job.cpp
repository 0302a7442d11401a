/*
 * Runs one schedule entry in two nested loops. The inner one copies into a folder and, when that
 * is full, goes on in the next; the outer one starts again after the oldest backup folder was
 * deleted. The position reached is stored before the result is judged, so a failed pass keeps its
 * progress. Each change of folder closes the engine and opens it again.
 */
#include "archiver/scheduled_database_job.h"

#include <cstdio>
#include <filesystem>

#include "archiver/backup_folders.h"
#include "archiver/backup_volume_manager.h"
#include "archiver/job_texts.h"
#include "platform/win/paths.h"
#include "platform/win/systime.h"

namespace archiver {
namespace {

namespace fs = std::filesystem;

// Numbers are not padded: 5 March 2024, 07:04:09 and 20 milliseconds read "2024-3-5 7:4:9  20".
std::string RangeEndText(const SYSTEMTIME& t) {
  char text[64];
  std::snprintf(text, sizeof text, "%d-%d-%d %d:%d:%d  %d", t.wYear, t.wMonth, t.wDay, t.wHour,
                t.wMinute, t.wSecond, t.wMilliseconds);
  return text;
}

}  // namespace

std::string AutoFolderName(const std::string& root, const std::string& stamp) {
  if (!root.empty() && root[0] == '/') return (fs::path(root) / ("AB" + stamp)).string();
  return root + "\\AB" + stamp;
}

int RunScheduledDatabaseJob(tagBACKUP_SCHEDULE& entry, CBackupSettings& settings,
                            CBackupEngine& engine, const ScheduledJobHooks& hooks) {
  const auto row = [&](int kind, const std::string& first, const std::string& second = {}) {
    if (hooks.row) hooks.row(kind, first, second);
  };
  const auto stamp = [&] {
    return hooks.stamp ? hooks.stamp() : CBackupSettings::FormatStamp(win::GetLocalTime());
  };
  const auto targetFull = [&](const std::string& root) {
    if (hooks.targetFull) return hooks.targetFull(root);
    return !CBackupVolumeManager::HasFreeSpace(win::ToNativePath(root), uint64_t(settings.freeSpaceKB));
  };
  for (int overwrites = 0;; ++overwrites) {
    // Read anew in each pass, because the pass before may have moved entry.resume forward; a
    // restart continues from there.
    SYSTEMTIME start = CBackupSettings::TimeToSystemTime(entry.resume);
    std::string folder = AutoFolderName(entry.root, stamp());
    row(3, JobText(kTextScheduledStarted), JobText(kTextBackupStarted));
    row(0, folder);
    int result = 0;
    for (;;) {
      if (!engine.Open()) {
        row(0, JobText(kTextSourceNotOpened));
        return 0;
      }
      if (!engine.OpenTarget(folder.c_str())) {
        row(0, JobText(kTextBackupDbNotOpened));
        engine.Close();
        return 0;
      }
      // The limit is handed over in thousands of bytes: 650 MB become 650000.
      if (entry.folderSizeMB > 0)
        engine.SetFolderSize(1, uint32_t(entry.folderSizeMB) * 1000, settings.overwrite, entry.root.c_str());
      else
        engine.SetFolderSize(0, 0, settings.overwrite, entry.root.c_str());
      result = engine.CopyRange(entry, start);
      engine.CloseTarget();
      if (result != kCopyTargetFull) break;
      // The folder is full: go on in a new one from the last frame saved
      // (from the start of its minute). A folder that cannot hold the rest
      // of the minute it began with would be followed by new ones for ever.
      const SYSTEMTIME saved = engine.lastSaved();
      // Having started at 10:15 and last saved in 10:18, the job goes on; last saved still in
      // 10:15, it stops. The second test also stops it when the saved time is not later than the
      // start.
      if (!CBackupSettings::IsOtherMinute(start, saved) ||
          CBackupSettings::SystemTimeToTime(saved) <= CBackupSettings::SystemTimeToTime(start)) {
        row(0, "The folder limit holds less than a minute of the recording");
        result = 0;
        break;
      }
      start = saved;
      folder = AutoFolderName(entry.root, stamp());
      row(0, folder);
      engine.Close();
    }
    const SYSTEMTIME end = engine.rangeEnd();
    row(CBackupSettings::IsOtherMinute(start, end) ? 0 : 1, RangeEndText(end));
    // A position of 0 or less is not stored, so the earlier resume position stays in force.
    if (const int64_t position = CBackupSettings::SystemTimeToTime(end); position > 0) {
      entry.resume = position;
      settings.SavePosition(entry.number, position);
    }
    engine.Close();
    if (result != 0) return result;
    if (!settings.overwrite) {
      row(0, JobText(kTextNoSpace));
      return 0;
    }
    // A save that failed for another reason than space frees nothing by
    // deleting backups; and the deletions are bounded.
    if (!targetFull(entry.root)) {
      row(0, "The backup could not be saved");
      return 0;
    }
    // overwrites equals the deletions already made: passes 0, 1 and 2 may each delete a folder,
    // and the fourth pass gives up here.
    if (overwrites >= kMostOverwrites) {
      row(0, JobText(kTextNoSpace) + " " + std::to_string(kMostOverwrites) +
                 " oldest backups were deleted");
      return 0;
    }
    std::string oldest;
    const fs::path root = win::ToNativePath(entry.root);
    const fs::path current = win::ToNativePath(folder);
    // When no other backup is left, the oldest folder is the one just written, and deleting it
    // would lose what this pass saved. Both sides of the comparison come from ToNativePath, so
    // they have the same form.
    if (!FindOldestBackupFolder(root, &oldest) || root / oldest == current ||
        !DeleteFolder(root / oldest)) {
      row(0, JobText(kTextNoSpace));
      return 0;
    }
    row(0, JobText(kTextOldestDeleted) + "[" + (root / oldest).string() + "]");
  }
}

}  // namespace archiver
