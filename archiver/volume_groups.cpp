/*
 * Splits an ordered list of volume paths into one backup folder's worth at a time, and estimates
 * sizes. Both Take functions append to the caller's group without clearing it and return the last
 * index taken, so the next group starts one after it; -1 means nothing was taken.
 */
#include "archiver/volume_groups.h"

#include <algorithm>
#include <cctype>

#include "archiver/backup_volume_manager.h"

namespace archiver {
namespace {

char DriveOf(const std::string& path) {
  return path.empty() ? char(0) : char(std::toupper(static_cast<unsigned char>(path[0])));
}

}  // namespace

uint64_t SizeCountMB(uint64_t volumes, uint64_t days) {
  // Each product is rounded down separately, after summing: 7 days give 10 MB, though 7 single
  // days would give 7.
  return ((volumes * kVolumeCountBytes) >> 20) + ((days * kDayIndexCountBytes) >> 20);
}

int TakeDriveRun(const std::vector<std::string>& volumes, int first, std::vector<std::string>& group) {
  if (first < 0 || first >= int(volumes.size())) return -1;
  const char drive = DriveOf(volumes[size_t(first)]);
  int last = first;
  for (int i = first; i < int(volumes.size()) && DriveOf(volumes[size_t(i)]) == drive; ++i) {
    group.push_back(volumes[size_t(i)]);
    last = i;
  }
  return last;
}

int TakeSizeGroup(const std::vector<std::string>& volumes, int first, uint64_t limitMB,
                  std::vector<std::string>& group, bool ignoreDays) {
  if (first < 0 || first >= int(volumes.size())) return -1;
  const char drive = DriveOf(volumes[size_t(first)]);
  std::vector<std::string> daysIn;
  uint64_t total = 0;
  int last = -1;
  for (int i = first; i < int(volumes.size()) && DriveOf(volumes[size_t(i)]) == drive; ++i) {
    uint64_t bytes = kVolumeCountBytes;
    std::vector<std::string> days, fresh;
    if (!ignoreDays) CBackupVolumeManager::ListDayIndexFiles(volumes[size_t(i)], days);
    for (const std::string& day : days)
      if (std::find(daysIn.begin(), daysIn.end(), day) == daysIn.end()) fresh.push_back(day);
    bytes += fresh.size() * kDayIndexCountBytes;
    // Rounded per volume: one with a single new day adds 65. Stopping before daysIn changes leaves
    // a refused volume's days uncounted.
    if (total + (bytes >> 20) > limitMB) break;
    total += bytes >> 20;
    daysIn.insert(daysIn.end(), fresh.begin(), fresh.end());
    group.push_back(volumes[size_t(i)]);
    last = i;
  }
  return last;
}

uint64_t EstimatedFolders(uint64_t totalMB, uint64_t limitMB) {
  // An exact fit still gets the extra folder: 640 / 640 + 1 = 2.
  return totalMB / std::max<uint64_t>(limitMB, 1) + 1;
}

}  // namespace archiver
