/*
 * Walks volumes by pairing a loaded CDBDiskReader with a step budget. Either open call ends in
 * Opened(), which adds up the disks' slots as that budget. MoveFirstVolume starts the count at
 * zero and MoveNextVolume goes on spending it, so one object carries one walk at a time, and a
 * walk has to begin with MoveFirstVolume.
 */
#include "platform/recstore/volume_info.h"

#include <cstdio>

#include "platform/recstore/time_util.h"
#include "platform/win/paths.h"

namespace recstore {

int CDBVolumeInfo::OpenDataBase() {
  CloseDataBase();
  return reader_.Load() ? Opened() : 0;
}

int CDBVolumeInfo::OpenFolder(const std::filesystem::path& folder) {
  CloseDataBase();
  return reader_.LoadFolder(folder) ? Opened() : 0;
}

// Disks of 100 and 150 slots give a budget of 250 steps; step 251 is refused, so a walk that meets
// no end still stops.
int CDBVolumeInfo::Opened() {
  reader_.FindOldestNewest();
  mostSteps_ = 0;
  for (int i = 0; i < reader_.GetDiskCount(); ++i) mostSteps_ += reader_.GetDisk(i)->GetSlotCount();
  open_ = true;
  return 1;
}

void CDBVolumeInfo::CloseDataBase() {
  reader_.Unload();
  open_ = false;
}

bool CDBVolumeInfo::PathOf(int disk, unsigned long volume, char* path) const {
  const CDBDisk* d = reader_.GetDisk(disk);
  if (!d) return false;
  if (path && reader_.InFolderMode())
    std::snprintf(path, kMaxPath, "%s", win::ToWindowsPath(reader_.VolumeFile(disk, uint32_t(volume))).c_str());
  else if (path)
    std::snprintf(path, kMaxPath, "%c:\\%s\\%s", d->GetDriveLetter(), kDataFolder,
                          VolumeFileName(uint32_t(volume)).c_str());
  return true;
}

int CDBVolumeInfo::GetCurrentVolumeInfo(int disk, unsigned long volume,
                                        tagM4DATAHEADER* header) const {
  if (!open_ || !header) return 0;
  const auto read = reader_.ReadVolumeHeader(disk, uint32_t(volume));
  // The caller's header stays untouched unless the marker matches.
  if (!read || read->marker != kFileMarker) return 0;
  *header = *read;
  return 1;
}

int CDBVolumeInfo::MoveFirstVolume(SYSTEMTIME from, int* disk, unsigned long* volume, char* path) {
  if (!open_) return 0;
  int d = 0;
  uint32_t v = 0;
  reader_.GetOldestPosition(&d, &v);
  const uint64_t start = TimeKey(from) / 1000;
  steps_ = 0;
  for (;;) {
    tagM4DATAHEADER header{};
    // Volumes that cannot be read or have no last frame time are stepped over, not taken as the
    // end. Both times are cut to seconds: a last frame at 5.200 s still meets a start of 5.900 s.
    if (GetCurrentVolumeInfo(d, v, &header) && header.lastFrame.wYear != 0 &&
        TimeKey(header.lastFrame) / 1000 >= start) {
      if (disk) *disk = d;
      if (volume) *volume = v;
      return PathOf(d, v, path) ? 1 : 0;
    }
    if (++steps_ > mostSteps_ || !reader_.NextVolume(d, v)) return 0;
    reader_.GetPosition(&d, &v);
  }
}

int CDBVolumeInfo::MoveNextVolume(int disk, unsigned long volume, int* nextDisk,
                                  unsigned long* nextVolume, char* path) {
  // No header is read here, so the volume returned may be one that GetCurrentVolumeInfo refuses.
  if (!open_ || ++steps_ > mostSteps_ || !reader_.NextVolume(disk, uint32_t(volume))) return 0;
  int d = 0;
  uint32_t v = 0;
  reader_.GetPosition(&d, &v);
  if (nextDisk) *nextDisk = d;
  if (nextVolume) *nextVolume = v;
  return PathOf(d, v, path) ? 1 : 0;
}

}  // namespace recstore
