#pragma once
// CBackupVolumeManager: the fast backups. Whole volume files of the
// recorder's database are copied into a backup folder, with the day indexes
// of the copied days (every entry of a volume not copied cleared) and the
// folder's "DVR_VOLUME_INFO.DAT" and "volumelist.lst", so that the folder
// opens later as a small database of its own.
//
// Its rows go to a log handler; when the target runs short of space, a
// disk-full handler (the overwrite rule of scheduled jobs) may free some.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "archiver/backup_schedule.h"
#include "platform/recstore/records.h"
#include "platform/recstore/volume_info.h"

namespace archiver {

using recstore::SYSTEMTIME;

// CopyVolumes results.
inline constexpr int kVolumesCopied = 1;  // every file copied, or stopped
inline constexpr int kVolumesFailed = -1;
inline constexpr int kVolumesTargetFull = -2;

class CBackupVolumeManager {
 public:
  // A status row: rowFlag 0 adds one, 1 replaces the last row's text.
  using LogHandler = std::function<void(const std::string& text, int rowFlag)>;
  // (the job's base folder, the target folder) -> 1 when space was freed.
  using DiskFullHandler = std::function<int(const std::string& base, const std::string& target)>;

  void SetLogHandler(LogHandler handler) { log_ = std::move(handler); }
  void SetDiskFullHandler(DiskFullHandler handler) { diskFull_ = std::move(handler); }
  void SetMinFreeSpace(uint32_t kilobytes) { reserveKB_ = kilobytes; }

  // The volume files recorded between the two times (paths appended to
  // volumes) and their days' index files (appended to days, each once);
  // the number of day indexes added.
  int CollectVolumes(SYSTEMTIME from, SYSTEMTIME to, const std::string& folder,
                     std::vector<std::string>& volumes, std::vector<std::string>& days);
  // Copies the volume files into the folder (made when missing) and writes
  // its day indexes and index files; kVolumesCopied, kVolumesFailed or
  // kVolumesTargetFull. mayFree lets the disk-full handler run, with the
  // job's root as its base folder.
  int CopyVolumes(const std::vector<std::string>& volumes, const std::string& target, int mayFree,
                  const tagBACKUP_SCHEDULE* job);

  // True when the drive of the path has more free space than kilobytes.
  static bool HasFreeSpace(const std::filesystem::path& path, uint64_t kilobytes);
  static bool ReadVolumeTimes(const std::filesystem::path& volume, SYSTEMTIME* first,
                              SYSTEMTIME* last);
  // Appends the day-index files (Windows paths) of the days from the
  // volume's first recorded day to its last that exist in its folder; the
  // list's count. A volume whose header does not read adds nothing.
  static int ListDayIndexFiles(const std::string& volume, std::vector<std::string>& list);
  static bool CreateFolderPath(const std::filesystem::path& folder);
  // The day indexes of the days from first to last, copied from the source
  // folder into the target with every entry in use of a volume not among
  // the copied ones cleared; a day left with none is removed.
  static void FilterDayIndex(const SYSTEMTIME& first, const SYSTEMTIME& last,
                             const std::filesystem::path& source,
                             const std::filesystem::path& target,
                             const std::vector<uint32_t>& copied);
  static void WriteVolumeInfo(const std::filesystem::path& folder, uint32_t slots, uint32_t oldest,
                              uint32_t newest, const std::vector<std::string>& volumes);

  std::atomic<int> stop{0};
  SYSTEMTIME lastCopied{};

 private:
  void Log(const std::string& text, int rowFlag = 0) const {
    if (log_) log_(text, rowFlag);
  }

  uint32_t reserveKB_ = 131072;
  recstore::CDBVolumeInfo volumeInfo_;
  LogHandler log_;
  DiskFullHandler diskFull_;
};

}  // namespace archiver
