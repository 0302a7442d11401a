/*
 * Picks the recorded volumes that overlap a time span and copies them into a backup folder with
 * day indexes cut down to match. CollectVolumes walks the volume database and fills two lists,
 * volume paths and day index paths. CopyVolumes takes the volume list, makes room where a job
 * allows it and copies file by file; then FilterDayIndex writes the indexes and WriteVolumeInfo
 * the folder's description. Listed paths go through win::ToNativePath before file access, and
 * lastCopied tells how far the copies reach.
 */
#include "archiver/backup_volume_manager.h"

#include <sys/statvfs.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <system_error>

#include "archiver/backup_engine.h"
#include "platform/recstore/backup_folder.h"
#include "platform/recstore/disk_files.h"
#include "platform/recstore/file_io.h"
#include "platform/recstore/time_util.h"
#include "platform/recstore/volume_format.h"
#include "platform/win/paths.h"
#include "platform/win/systime.h"

namespace archiver {
namespace fs = std::filesystem;
using recstore::tagDAYINDEXENTRY;
using recstore::tagDAYINDEXHEADER;

namespace {

// The rows the backup program's skin would name.
constexpr char kSearchingText[] = "Searching volumes";
constexpr char kIndexingText[] = "Writing the backup indexes";
constexpr char kStoppedText[] = "Stopped";

uint64_t Seconds(const SYSTEMTIME& t) { return recstore::TimeKey(t) / 1000; }

// The day (yyyymmdd) of a time; 0 for a year below 1900.
uint32_t DayOfTime(const SYSTEMTIME& t) {
  return t.wYear < 1900 ? 0 : recstore::DayKey(t);
}

// Splits the key by division: 20240131 gives 2024, 1 and 31, and the next day is put together as
// 20240201. Adding 1 to the key would leave the calendar at a month's end.
uint32_t NextDayKey(uint32_t day) {
  int y = 0, m = 0, d = 0;
  CBackupEngine::NextDay(int(day / 10000), int(day / 100 % 100), int(day % 100), &y, &m, &d);
  return uint32_t(y * 10000 + m * 100 + d);
}

fs::path DayIndexFile(const fs::path& folder, uint32_t day) {
  return recstore::DayIndexPath(folder, int(day / 10000), int(day / 100 % 100), int(day % 100));
}

// The free kilobytes of the file system holding the path (or its nearest
// existing folder); none when it cannot be read.
std::optional<uint64_t> FreeKilobytes(fs::path path) {
  std::error_code ec;
  // Climbs to the nearest existing parent, since statvfs fails on a path not made yet. A root is
  // its own parent, which ends the climb.
  while (!path.empty() && !fs::exists(path, ec)) {
    if (path == path.parent_path()) break;
    path = path.parent_path();
  }
  struct statvfs info{};
  if (path.empty() || ::statvfs(path.c_str(), &info) != 0) return std::nullopt;
  // f_bavail counts blocks of f_frsize bytes open to unprivileged users; the shift turns bytes
  // into kilobytes, so 1000 blocks of 4096 bytes give 4000.
  return (uint64_t(info.f_bavail) * info.f_frsize) >> 10;
}

// Where a camera-minute that begins in a volume not copied goes on in one
// that was (its table's continuation links, in the source folder), so that
// the copied part of the minute stays reachable; false when it does not.
bool ContinuationIn(const fs::path& source, tagDAYINDEXENTRY& e,
                    const std::vector<uint32_t>& copied) {
  uint32_t volume = e.volume, offset = e.position;
  // The hop limit ends the search even if the links form a loop. The entry changes only on
  // success.
  for (size_t hop = 0; hop <= copied.size(); ++hop) {
    recstore::MinuteTable table{};
    const recstore::File file = recstore::File::OpenRead(recstore::VolumePath(source, volume));
    if (!file.ReadAt(offset, &table, sizeof table) || table.head.magic != recstore::kRecordMagic ||
        table.head.kind != uint8_t(recstore::RecordKind::MinuteTable) ||
        table.info.nextSequence == 0)
      return false;
    volume = table.info.nextVolume;
    offset = table.info.nextOffset;
    if (std::find(copied.begin(), copied.end(), volume) != copied.end()) {
      e.volume = volume;
      e.position = offset;
      return true;
    }
  }
  return false;
}

}  // namespace

bool CBackupVolumeManager::HasFreeSpace(const fs::path& path, uint64_t kilobytes) {
  const auto free = FreeKilobytes(path);
  // Unreadable free space counts as none, and an amount equal to the limit is not enough.
  return free && *free > kilobytes;
}

bool CBackupVolumeManager::ReadVolumeTimes(const fs::path& volume, SYSTEMTIME* first,
                                           SYSTEMTIME* last) {
  recstore::tagM4DATAHEADER header{};
  const recstore::File file = recstore::File::OpenRead(volume);
  if (!file.ReadAt(0, &header, sizeof header) || header.marker != recstore::kFileMarker)
    return false;
  if (first) *first = header.firstFrame;
  if (last) *last = header.lastFrame;
  return true;
}

int CBackupVolumeManager::ListDayIndexFiles(const std::string& volume, std::vector<std::string>& list) {
  SYSTEMTIME first{}, last{};
  const fs::path native = win::ToNativePath(volume);
  if (!ReadVolumeTimes(native, &first, &last)) return int(list.size());
  const uint32_t lastDay = DayOfTime(last);
  for (uint32_t day = DayOfTime(first); day != 0 && day <= lastDay; day = NextDayKey(day)) {
    const fs::path index = DayIndexFile(native.parent_path(), day);
    std::error_code ec;
    if (fs::exists(index, ec)) list.push_back(win::ToWindowsPath(index));
  }
  // This is the size of the whole list, including what the caller had in it before, not the number
  // added.
  return int(list.size());
}

bool CBackupVolumeManager::CreateFolderPath(const fs::path& folder) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  // create_directories returns false for a folder that already exists, so the test of the folder
  // itself decides.
  return fs::is_directory(folder, ec);
}

// Passes over the leading volumes that end by the start and leaves out those that begin at or
// after the end: for 10:00:00 to 12:00:00, a first volume ending at 10:00:00 and one beginning at
// 12:00:00 both stay out. Returns the number of day indexes added, not of volumes, so it can be 0
// although volumes were found.
int CBackupVolumeManager::CollectVolumes(SYSTEMTIME from, SYSTEMTIME to, const std::string&,
                                         std::vector<std::string>& volumes,
                                         std::vector<std::string>& days) {
  if (!volumeInfo_.OpenDataBase()) return 0;
  int disk = 0;
  unsigned long volume = 0;
  char path[recstore::kMaxPath] = {};
  if (!volumeInfo_.MoveFirstVolume(from, &disk, &volume, path)) {
    volumeInfo_.CloseDataBase();
    return 0;
  }
  recstore::tagM4DATAHEADER header{};
  // Volumes that end at the start (several may end in its second) were
  // finished by the backup before.
  while (volumeInfo_.GetCurrentVolumeInfo(disk, volume, &header) &&
         Seconds(header.lastFrame) <= Seconds(from)) {
    if (volumeInfo_.MoveNextVolume(disk, volume, &disk, &volume, path) != 1) {
      volumeInfo_.CloseDataBase();
      return 0;
    }
  }
  Log(kSearchingText);
  int count = 0;
  do {
    // In a do-while, continue goes to the condition, so an unreadable volume is skipped and the
    // walk still moves on.
    if (!volumeInfo_.GetCurrentVolumeInfo(disk, volume, &header)) continue;
    const uint32_t firstDay = DayOfTime(header.firstFrame), lastDay = DayOfTime(header.lastFrame);
    Log(std::string(kSearchingText) + ". disk=" + std::to_string(disk) +
            ",vol=" + std::to_string(volume),
        1);
    // Once a volume is taken, the first one that begins after the end finishes the walk; before
    // that, such volumes are only skipped by the next test.
    if (!volumes.empty() && Seconds(to) < Seconds(header.firstFrame)) break;
    if (firstDay == 0 || lastDay == 0 || Seconds(to) <= Seconds(header.firstFrame)) continue;
    if (std::find(volumes.begin(), volumes.end(), path) == volumes.end()) volumes.push_back(path);
    std::vector<std::string> indexes;
    ListDayIndexFiles(path, indexes);
    for (const std::string& index : indexes) {
      if (std::find(days.begin(), days.end(), index) != days.end()) continue;
      days.push_back(index);
      ++count;
    }
  } while (volumeInfo_.MoveNextVolume(disk, volume, &disk, &volume, path) == 1);
  volumeInfo_.CloseDataBase();
  return count;
}

// For each day, copies the source index to the target and clears the entries the copied volumes
// cannot serve. An entry stays if its volume was copied or ContinuationIn can point it at a copied
// one. An index with no entry left, or one that cannot be written back, is removed.
void CBackupVolumeManager::FilterDayIndex(const SYSTEMTIME& first, const SYSTEMTIME& last,
                                          const fs::path& source, const fs::path& target,
                                          const std::vector<uint32_t>& copied) {
  const uint32_t lastDay = DayOfTime(last);
  std::vector<tagDAYINDEXENTRY> table(recstore::kDayIndexEntries);
  for (uint32_t day = DayOfTime(first); day != 0 && day <= lastDay; day = NextDayKey(day)) {
    const fs::path from = DayIndexFile(source, day), to = DayIndexFile(target, day);
    std::error_code ec;
    if (fs::exists(from, ec)) fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
    tagDAYINDEXHEADER header{};
    bool kept = false;
    {
      const recstore::File file = recstore::File::OpenRead(to);
      if (!file.IsOpen()) {
        fs::remove(to, ec);
        continue;
      }
      // A file that reads short is no day index of ours: it is not kept.
      if (file.ReadAt(0, &header, sizeof header) &&
          file.ReadAt(sizeof header, table.data(), recstore::kDayIndexTableBytes)) {
        for (int c = 0; c < recstore::kCameraCount; ++c)
          for (int h = 0; h < 24; ++h)
            for (int m = 0; m < 60; ++m) {
              tagDAYINDEXENTRY& e = table[size_t(recstore::DayIndexEntry(c, h, m))];
              if (e.used == 0) continue;
              if (std::find(copied.begin(), copied.end(), e.volume) != copied.end() ||
                  ContinuationIn(source, e, copied))
                kept = true;
              else
                e = tagDAYINDEXENTRY{};
            }
      }
    }
    if (kept) {
      const recstore::File file = recstore::File::OpenWrite(to);
      if (file.WriteAt(0, &header, sizeof header) &&
          file.WriteAt(sizeof header, table.data(), recstore::kDayIndexTableBytes))
        continue;
    }
    fs::remove(to, ec);
  }
}

// Reduces the volume paths to file names in list order. CopyVolumes passes oldest and newest as
// positions in that list: with 5 listed and 3 copied, 5 slots, oldest 0 and newest 2.
void CBackupVolumeManager::WriteVolumeInfo(const fs::path& folder, uint32_t slots, uint32_t oldest,
                                           uint32_t newest, const std::vector<std::string>& volumes) {
  std::vector<std::string> names;
  for (const std::string& v : volumes) names.push_back(win::ToNativePath(v).filename().string());
  recstore::WriteBackupFolderInfo(folder, recstore::BackupDriveLetter(folder), slots, oldest,
                                  newest, names);
}

// Copies in list order until the first error, a full target or stop being 1; what was copied by
// then is still indexed. Without a job no room is freed. A full target decides the result, while a
// stop alone returns kVolumesCopied.
int CBackupVolumeManager::CopyVolumes(const std::vector<std::string>& volumes,
                                      const std::string& target, int mayFree,
                                      const tagBACKUP_SCHEDULE* job) {
  const fs::path folder = win::ToNativePath(target);
  std::error_code ec;
  if (!fs::is_directory(folder, ec) && !CreateFolderPath(folder)) {
    Log(target + " Create Directroy Error =" + std::to_string(errno) + " ");
    return kVolumesFailed;
  }
  int result = kVolumesCopied;
  bool full = false;
  std::vector<uint32_t> copiedNumbers;
  std::vector<fs::path> copies;
  for (const std::string& volume : volumes) {
    const fs::path source = win::ToNativePath(volume);
    const fs::path destination = folder / source.filename();
    Log(source.filename().string());
    while (!HasFreeSpace(folder, reserveKB_)) {
      if (!job || !mayFree || !diskFull_) {
        full = true;
        break;
      }
      // A handler that frees nothing would be asked for ever.
      const auto before = FreeKilobytes(folder);
      // An optional without a value compares below any number and equal to another empty one, so
      // free space that is unreadable after the call also ends the loop.
      if (diskFull_(job->root, target) < 1 || FreeKilobytes(folder) <= before) {
        full = true;
        break;
      }
    }
    if (full) break;
    fs::copy_file(source, destination, fs::copy_options::overwrite_existing, ec);
    if (ec) {
      Log(volume + " Error =" + std::to_string(ec.value()) + " ");
      Log(ec.message());
      result = kVolumesFailed;
      break;
    }
    copiedNumbers.push_back(recstore::VolumeNumberFromPath(source.filename().string()).value_or(0));
    copies.push_back(destination);
    // Tested after the copy, so a volume in progress is completed and counted.
    if (stop == 1) {
      Log(kStoppedText);
      break;
    }
  }
  if (!copies.empty()) {
    SYSTEMTIME first{}, last{};
    ReadVolumeTimes(copies.front(), &first, nullptr);
    ReadVolumeTimes(copies.back(), nullptr, &last);
    Log(kIndexingText);
    // A run that wraps the ring: its days start with the first copy that
    // does not begin after the last time.
    if (Seconds(last) < Seconds(first)) {
      // Say the copies begin on days 9, 10, 2 and 3 and the last ends on day 3: the third copy is
      // the first to begin by then, so first moves to day 2.
      for (size_t i = 1; i < copies.size(); ++i) {
        SYSTEMTIME start{};
        if (ReadVolumeTimes(copies[i], &start, nullptr) && Seconds(start) <= Seconds(last)) {
          first = start;
          break;
        }
      }
    }
    // Each round of the copy loop adds one copy or leaves the loop, so copies matches the front of
    // volumes and this index is the last one copied. Its folder supplies the indexes of all days.
    const fs::path sourceFolder = win::ToNativePath(volumes[copies.size() - 1]).parent_path();
    FilterDayIndex(first, last, sourceFolder, folder, copiedNumbers);
    WriteVolumeInfo(folder, uint32_t(volumes.size()), 0, uint32_t(copies.size() - 1), volumes);
    lastCopied = last;
  }
  return full ? kVolumesTargetFull : result;
}

}  // namespace archiver
