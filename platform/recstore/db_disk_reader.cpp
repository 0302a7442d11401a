/*
 * Reads the recorder's disk list, disk headers and volume headers straight from their files and
 * walks the volumes in recording order. A disk reader is filled either from the disk list or from
 * one folder, and each such load first drops what was held before. The search for the oldest and
 * newest disk must follow a load, since the starting position and the end of the walk rest on its
 * result. The walk position is a disk index with a volume number, and the index holds only until
 * the next load.
 */
#include "platform/recstore/db_disk_reader.h"

#include <cctype>
#include <cstdio>
#include <ctime>

#include "platform/recstore/missing_drives.h"
#include "platform/win/paths.h"
#include "platform/win/systime.h"

namespace recstore {
namespace {

// A first-frame time that is no time counts as the end of 2037.
std::time_t FirstFrameSeconds(const SYSTEMTIME& t) {
  auto seconds = win::TimeTFromSystemTime(t);
  if (!seconds || *seconds < 1) {
    SYSTEMTIME end{};
    end.wYear = 2037;
    end.wMonth = 12;
    end.wDay = 31;
    end.wHour = 23;
    end.wMinute = 59;
    end.wSecond = 59;
    return win::TimeTFromSystemTime(end).value_or(0);
  }
  return *seconds;
}

// A time that does not convert becomes -1, which the search for the newest disk skips.
std::time_t LastFrameSeconds(const SYSTEMTIME& t) {
  return win::TimeTFromSystemTime(t).value_or(-1);
}

std::optional<tagM4DATAHEADER> ReadVolumeHeaderAt(const fs::path& path) {
  tagM4DATAHEADER header{};
  File file = File::OpenRead(path);
  if (!file.ReadAt(0, &header, sizeof header)) return std::nullopt;
  return header;
}

// The volume numbers of a backup folder's slots, from its "volumelist.lst"
// (the disk header, then one item per slot); empty without one.
std::vector<uint32_t> ListedSlotVolumes(const fs::path& folder) {
  // An item's place in the file is its slot; its index field is not used. With the packed sizes 72
  // and 264, slot 0 is read at offset 72 and slot 1 at 336, until an item cannot be read whole.
  std::vector<uint32_t> volumes;
  File file = File::OpenRead(folder / kVolumeListName);
  tagVOLUMELISTITEM item{};
  for (uint64_t at = sizeof(tagDISKINFO); file.ReadAt(at, &item, sizeof item); at += sizeof item)
    volumes.push_back(item.volume);
  return volumes;
}

}  // namespace

bool CDBInfoFile::Read(tagDISKINFO* records, int capacity, uint32_t* count, uint32_t* secondWord) {
  File file = File::OpenRead(DiskListFile());
  if (!file.IsOpen()) return false;
  tagDBINFOHEADER header{};
  if (!file.ReadAt(0, &header, sizeof header)) return true;
  if (count) *count = header.diskCount;
  if (secondWord) *secondWord = header.current;
  // The caller gets the full count from the file, but only as many records as fit are filled. A
  // negative capacity counts as 0, as it would otherwise turn into a huge unsigned number.
  const uint32_t n = std::min<uint32_t>(header.diskCount, uint32_t(std::max(capacity, 0)));
  for (uint32_t i = 0; i < n; ++i)
    if (!file.ReadAt(sizeof header + uint64_t(i) * sizeof(tagDISKINFO), &records[i],
                     sizeof(tagDISKINFO)))
      records[i] = {};
  return true;
}

bool CDBFile::Open(const std::string& windowsPath, int mode) {
  Close();
  at_ = 0;
  const fs::path path = win::ToNativePath(windowsPath);
  file_ = mode == 0 ? File::OpenRead(path) : File::OpenWrite(path);
  return file_.IsOpen();
}

// The offset moves only after a full read, so a failed read can be repeated at the same place.
bool CDBFile::Read(void* buffer, uint32_t count) {
  if (!file_.ReadAt(at_, buffer, count)) return false;
  at_ += count;
  return true;
}

CDBDisk::CDBDisk() : mutex_(kDiskMutexName) {
  if (!mutex_.IsValid()) std::fprintf(stderr, "%s\n", kDiskMutexName);
}

// The header is read in place, so a wrong marker returns false with the fields already
// overwritten.
bool CDBDisk::LoadFile(const fs::path& infoFile) {
  File file = File::OpenRead(infoFile);
  if (!file.ReadAt(0, &header_, sizeof header_) || header_.marker != kRecordMarker) return false;
  current_ = header_.newest;
  return true;
}

bool CDBDisk::Load(char drive) {
  const bool loaded = LoadFile(DriveDataFolder(drive) / kDiskInfoName);
  // The letter the disk was found under replaces the one in its header, because volume paths are
  // later built from it.
  header_.drive = drive;
  return loaded;
}

std::optional<tagM4DATAHEADER> ReadVolumeFileHeader(char drive, uint32_t volume) {
  return ReadVolumeHeaderAt(VolumePath(DriveDataFolder(drive), volume));
}

bool CDBDiskReader::Load() {
  Unload();
  tagDISKINFO records[kCapacity] = {};
  uint32_t count = 0, word = 0;
  if (!CDBInfoFile::Read(records, kCapacity, &count, &word)) return false;
  // The count comes from the file and may exceed the records array, so it is cut before the loop
  // indexes by it.
  count = std::min<uint32_t>(count, kCapacity);
  for (uint32_t i = 0; i < count; ++i) {
    auto disk = std::make_unique<CDBDisk>();
    if (disk->Load(records[i].drive)) {
      disks_.push_back(std::move(disk));
    } else {
      // A drive left out moves the later disks down one index: with D, E and F listed and E
      // missing, F becomes disk 1.
      missing_.push_back(records[i].drive);
      ReportMissingDrive(records[i].drive);
    }
  }
  return !disks_.empty();
}

bool CDBDiskReader::LoadFolder(const fs::path& folder) {
  Unload();
  auto disk = std::make_unique<CDBDisk>();
  if (!disk->LoadFile(folder / kDiskInfoName)) return false;
  disks_.push_back(std::move(disk));
  // Set only once the header has loaded, as a folder that is not empty is what turns folder mode
  // on.
  folder_ = folder;
  slotVolumes_ = ListedSlotVolumes(folder);
  return true;
}

fs::path CDBDiskReader::VolumeFile(int disk, uint32_t volume) const {
  const CDBDisk* d = GetDisk(disk);
  if (!d) return {};
  if (!InFolderMode()) return VolumePath(DriveDataFolder(d->GetDriveLetter()), volume);
  // With listed volumes 7, 8, 9, slot 1 gives M4DATA00008.DAT; slot 5 is past the list and gives
  // M4DATA00005.DAT.
  return VolumePath(folder_, volume < slotVolumes_.size() ? slotVolumes_[volume] : volume);
}

std::optional<tagM4DATAHEADER> CDBDiskReader::ReadVolumeHeader(int disk, uint32_t volume) const {
  const fs::path path = VolumeFile(disk, volume);
  if (path.empty()) return std::nullopt;
  return ReadVolumeHeaderAt(path);
}

bool CDBDiskReader::DiskNamesDrive(int disk, char drive) const {
  const CDBDisk* d = GetDisk(disk);
  return d && std::toupper(static_cast<unsigned char>(d->GetDriveLetter())) ==
                  std::toupper(static_cast<unsigned char>(drive));
}

void CDBDiskReader::Unload() {
  disks_.clear();
  missing_.clear();
  first_.clear();
  last_.clear();
  oldestDisk_ = newestDisk_ = currentDisk_ = 0;
  currentVolume_ = 0;
  folder_.clear();
  slotVolumes_.clear();
}

const CDBDisk* CDBDiskReader::GetDisk(int index) const {
  return index >= 0 && index < int(disks_.size()) ? disks_[index].get() : nullptr;
}

// Times that could not be read stay zero, so such a disk ranks last in the search for the oldest
// and is passed over in the search for the newest.
void CDBDiskReader::FindOldestNewest() {
  first_.assign(disks_.size(), SYSTEMTIME{});
  last_.assign(disks_.size(), SYSTEMTIME{});
  for (size_t i = 0; i < disks_.size(); ++i) {
    const CDBDisk& disk = *disks_[i];
    if (auto h = ReadVolumeHeader(int(i), disk.GetNewestVolume()))
      last_[i] = h->lastFrame;
    else
      std::fprintf(stderr, "fileIndex.Open Error, GetLastVolume\n");
    if (auto h = ReadVolumeHeader(int(i), disk.GetOldestVolume()))
      first_[i] = h->firstFrame;
    else
      std::fprintf(stderr, "fileIndex.Open Error  GetOldVolume\n");
  }
  // The recording wraps round the disks: the oldest disk is the first one
  // whose oldest frame is earlier than that of a disk before it.
  oldestDisk_ = 0;
  std::time_t earliest = 0;
  bool found = false;
  for (size_t i = 1; i < disks_.size(); ++i) {
    std::time_t t = FirstFrameSeconds(first_[i]);
    bool earlierThanBefore = false;
    for (size_t k = 0; k < i; ++k)
      if (t < FirstFrameSeconds(first_[k])) earlierThanBefore = true;
    // Among the disks that qualify the earliest wins: with first times 50, 30, 20, disks 1 and 2
    // both qualify and 2 is taken. Equal times keep the lower index, and disk 0 stays when none
    // qualifies.
    if (earlierThanBefore && (!found || t < earliest)) {
      oldestDisk_ = int(i);
      earliest = t;
      found = true;
    }
  }
  newestDisk_ = 0;
  // Starting below every accepted time lets the first readable disk win; with none readable, disk
  // 0 stays the newest.
  std::time_t latest = -1;
  for (size_t i = 0; i < disks_.size(); ++i) {
    std::time_t t = LastFrameSeconds(last_[i]);
    if (t < 0) continue;
    if (t > latest) {
      latest = t;
      newestDisk_ = int(i);
    }
  }
}

SYSTEMTIME CDBDiskReader::GetFirstTime(int disk) const {
  return disk >= 0 && disk < int(first_.size()) ? first_[disk] : SYSTEMTIME{};
}

SYSTEMTIME CDBDiskReader::GetLastTime(int disk) const {
  return disk >= 0 && disk < int(last_.size()) ? last_[disk] : SYSTEMTIME{};
}

void CDBDiskReader::GetOldestPosition(int* disk, uint32_t* volume) const {
  if (disk) *disk = oldestDisk_;
  // The oldest disk index is 0 even when no disk is loaded, so the list must be checked before it
  // is indexed.
  if (volume) *volume = disks_.empty() ? 0 : disks_[oldestDisk_]->GetOldestVolume();
}

bool CDBDiskReader::SetPosition(int disk, uint32_t volume) {
  currentDisk_ = disk;
  currentVolume_ = volume;
  return true;
}

void CDBDiskReader::GetPosition(int* disk, uint32_t* volume) const {
  if (disk) *disk = currentDisk_;
  if (volume) *volume = currentVolume_;
}

DiskPosition CDBDiskReader::GetDiskPosition() const {
  const CDBDisk* d = GetDisk(currentDisk_);
  return {currentDisk_, d ? d->GetDriveLetter() : char(0), currentVolume_};
}

// The index and letter must still agree, or the current position is kept.
bool CDBDiskReader::SetPosition(const DiskPosition& position) {
  if (!DiskNamesDrive(position.disk, position.drive)) return false;
  return SetPosition(position.disk, position.volume);
}

bool CDBDiskReader::NextVolume(int disk, uint32_t volume) {
  // The given position is stored before the checks, so it becomes the current one even when the
  // walk ends here.
  SetPosition(disk, volume);
  if (disks_.empty() || disk < 0 || disk >= int(disks_.size())) return false;
  if (disk == newestDisk_ && volume == disks_[disk]->GetNewestVolume()) return false;
  const CDBDisk& d = *disks_[disk];
  if (d.GetSlotCount() == 0) return false;
  volume += 1;
  // A single disk is a ring: with 5 slots, oldest 2 and newest 1, the walk goes 2, 3, 4, 0, 1 and
  // stops.
  if (disks_.size() == 1) {
    volume %= d.GetSlotCount();
    if (volume == d.GetOldestVolume()) {
      disk = (disk + 1) % int(disks_.size());
      volume = disks_[disk]->GetOldestVolume();
    }
  } else if (volume >= d.GetSlotCount()) {
    // With several disks, passing the last slot leads to slot 0 of the next disk, and from the
    // last disk back to disk 0.
    volume = 0;
    disk = (disk + 1) % int(disks_.size());
  }
  return SetPosition(disk, volume);
}

}  // namespace recstore
