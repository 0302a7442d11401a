/*
 * Copies the volume files collected since the total resume position into backup folders and moves
 * that position forward. Each pass collects the files, copies them group by group, then saves the
 * last copied time, so a pass repeated after a full target goes on from there. The oldest backup
 * can be deleted by the manager's disk-full handler or at the end of a pass, both through the same
 * function.
 */
#include "archiver/scheduled_volume_job.h"

#include <filesystem>

#include "archiver/backup_folders.h"
#include "archiver/job_texts.h"
#include "archiver/volume_groups.h"
#include "platform/win/paths.h"
#include "platform/win/systime.h"

namespace archiver {
namespace {

namespace fs = std::filesystem;

constexpr int kOneVolumeMB = int(kVolumeCountBytes >> 20);

}  // namespace

int FreeOldestBackup(const std::string& root, const std::string& target,
                     const std::function<void(const std::string&)>& row) {
  const fs::path base = win::ToNativePath(root);
  std::string oldest;
  // The target may be a full path or, as the job passes it, a bare folder name: only its last part
  // is compared.
  if (!FindOldestBackupFolder(base, &oldest) ||
      oldest == win::ToNativePath(target).filename().string()) {
    row(JobText(kTextNoSpace));
    return -1;
  }
  if (!DeleteFolder(base / oldest)) return -1;
  row(JobText(kTextOldestDeleted) + "[" + (base / oldest).string() + "]");
  return 1;
}

int RunScheduledVolumeJob(const tagBACKUP_SCHEDULE& entry, CBackupSettings& settings,
                          CBackupVolumeManager& manager, const ScheduledJobHooks& hooks) {
  const auto row = [&](int kind, const std::string& first) {
    if (hooks.row) hooks.row(kind, first, kind == 3 ? JobText(kTextBackupStarted) : std::string());
  };
  const auto stamp = [&] {
    return hooks.stamp ? hooks.stamp() : CBackupSettings::FormatStamp(win::GetLocalTime());
  };
  // A stop left set by an earlier job would end this one before its first copy.
  manager.stop = 0;
  if (settings.overwrite)
    manager.SetDiskFullHandler([&](const std::string& root, const std::string& target) {
      return FreeOldestBackup(root, target, [&](const std::string& text) { row(0, text); });
    });
  int result = 0;
  for (int overwrites = 0;; ++overwrites) {
    const SYSTEMTIME start = CBackupSettings::TimeToSystemTime(settings.totalResume);
    std::string name = AutoFolderName(entry.root, stamp());
    row(3, JobText(kTextVolumeJobStarted));
    // Cast as it is, -1 would become 4294967295, so a negative setting counts as 0.
    manager.SetMinFreeSpace(uint32_t(std::max(settings.freeSpaceKB, 0)));
    std::vector<std::string> volumes, days;
    manager.CollectVolumes(start, win::GetLocalTime(), name, volumes, days);
    int limit = entry.folderSizeMB;
    if (limit > 0 && limit < kOneVolumeMB) {
      row(0, "A folder limit of " + std::to_string(limit) + " MB holds no volume file: no limit is kept");
      limit = 0;
    }
    // With a limit of 1000, a total of 1000 MB is split by size, while 999 MB goes by drive runs.
    const bool bySize = limit > 0 && SizeCountMB(volumes.size(), days.size()) >= uint64_t(limit);
    int next = 0;
    for (int counter = 0;; ++counter) {
      std::vector<std::string> group;
      const int last = bySize ? TakeSizeGroup(volumes, next, uint64_t(limit), group, false)
                              : TakeDriveRun(volumes, next, group);
      if (last < 0) break;
      if (bySize && counter > 0) name = AutoFolderName(entry.root, stamp());
      char suffix[16];
      std::snprintf(suffix, sizeof suffix, "_%02d_%c", counter, group.front()[0]);
      const std::string folder = bySize ? name : name + suffix;
      if (manager.stop == 1) break;
      result = manager.CopyVolumes(group, folder, settings.overwrite, &entry);
      if (result < 0) break;
      next = last + 1;
    }
    // Done after a failed or full copy too, so that a repeated pass starts from the new position;
    // a time of 0 or less keeps the old one.
    if (CBackupSettings::SystemTimeToTime(manager.lastCopied) > 0) {
      settings.totalResume = CBackupSettings::SystemTimeToTime(manager.lastCopied);
      settings.SaveTotal(entry.number);
    }
    if (result != kVolumesTargetFull) break;
    // The order matters: a folder is deleted here only when the rule is on and a retry is left.
    if (!settings.overwrite || overwrites >= kMostOverwrites ||
        FreeOldestBackup(entry.root, name, [&](const std::string& text) { row(0, text); }) != 1) {
      row(0, JobText(kTextNoSpace));
      break;
    }
  }
  // The handler holds this call's locals: it goes with them (the manager
  // lives on for the next job).
  manager.SetDiskFullHandler({});
  row(0, JobText(kTextVolumeJobFinished));
  return result;
}

}  // namespace archiver
