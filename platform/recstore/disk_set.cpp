#include "platform/recstore/disk_set.h"

#include <sys/statvfs.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <system_error>

#include "platform/recstore/file_io.h"
#include "platform/win/paths.h"

namespace recstore {
namespace {

uint32_t SlotsForFreeSpace(const fs::path& folder, const StoreOptions& options) {
  struct statvfs st;
  uint64_t free = 0;
  if (::statvfs(folder.c_str(), &st) == 0) free = uint64_t(st.f_bavail) * st.f_frsize;
  uint64_t usable = free > options.reserveBytes ? free - options.reserveBytes : 0;
  uint64_t volumes = std::max<uint64_t>(1, usable / std::max<uint32_t>(options.volumeBytes, 1));
  return uint32_t(std::min<uint64_t>(volumes + 1, 99999));
}

bool WriteEmptyVolume(const fs::path& path, char drive) {
  tagM4DATAHEADER header{};
  header.marker = kFileMarker;
  header.magic = kVolumeMagic;
  header.version = kVolumeLayoutVersion;
  header.drive = drive;
  header.committedEnd = sizeof header;
  header.committedCheck = ~header.committedEnd;
  File file = File::OpenWrite(path);
  return file.Truncate(0) && file.WriteAt(0, &header, sizeof header);
}

}  // namespace

std::string RecordingDrives(const StoreOptions& options) {
  std::string drives;
  for (char c : options.drives)
    if (std::isalpha(static_cast<unsigned char>(c))) drives += char(std::toupper(c));
  if (!drives.empty()) return drives;
  for (char c = 'D'; c <= 'Z'; ++c) {
    std::error_code ec;
    if (fs::is_directory(win::DriveRoot(c), ec)) drives += c;
  }
  return drives.empty() ? std::string("D") : drives;
}

std::vector<Disk> PrepareDisks(const StoreOptions& options) {
  std::vector<Disk> disks;
  for (char drive : RecordingDrives(options)) {
    Disk disk;
    disk.drive = drive;
    disk.folder = DriveDataFolder(drive);
    std::error_code ec;
    fs::create_directories(disk.folder, ec);
    if (!fs::is_directory(disk.folder, ec)) continue;
    File file = File::OpenRead(disk.folder / kDiskInfoName);
    bool valid = file.ReadAt(0, &disk.info, sizeof disk.info) && disk.info.marker == kRecordMarker &&
                 disk.info.magic == kDiskMagic && disk.info.slots >= 2 &&
                 disk.info.oldest < disk.info.slots && disk.info.newest < disk.info.slots;
    if (!valid) {
      disk.info = {};
      disk.info.marker = kRecordMarker;
      disk.info.magic = kDiskMagic;
      disk.info.volumeMiB = options.volumeBytes >> 20;
      disk.info.slots = options.slotsPerDisk >= 2 ? options.slotsPerDisk
                                                  : SlotsForFreeSpace(disk.folder, options);
    }
    disk.info.drive = drive;
    if (!valid && !WriteDiskHeader(disk)) continue;
    if (!ReadVolumeHeader(VolumePath(disk.folder, 0)) &&
        !WriteEmptyVolume(VolumePath(disk.folder, 0), drive))
      continue;
    disks.push_back(std::move(disk));
  }
  return disks;
}

bool WriteDiskHeader(const Disk& disk) {
  File file = File::OpenWrite(disk.folder / kDiskInfoName);
  return file.WriteAt(0, &disk.info, sizeof disk.info) && file.Truncate(sizeof disk.info);
}

bool WriteDiskList(const std::vector<Disk>& disks, uint32_t current) {
  std::string bytes(sizeof(tagDBINFOHEADER) + disks.size() * sizeof(tagDISKINFO), '\0');
  tagDBINFOHEADER header{kDiskListMagic, uint32_t(disks.size()), current};
  std::memcpy(bytes.data(), &header, sizeof header);
  for (size_t i = 0; i < disks.size(); ++i)
    std::memcpy(bytes.data() + sizeof header + i * sizeof(tagDISKINFO), &disks[i].info,
                sizeof(tagDISKINFO));
  fs::path path = DiskListFile();
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  File file = File::OpenWrite(path);
  return file.WriteAt(0, bytes.data(), bytes.size()) && file.Truncate(bytes.size());
}

std::optional<tagM4DATAHEADER> ReadVolumeHeader(const fs::path& path) {
  tagM4DATAHEADER header{};
  File file = File::OpenRead(path);
  if (!file.ReadAt(0, &header, sizeof header) || header.marker != kFileMarker ||
      header.magic != kVolumeMagic)
    return std::nullopt;
  return header;
}

uint32_t NextVolumeOnDisk(const Disk& disk, uint32_t volume) {
  return volume + 1 < disk.info.slots ? volume + 1 : 1;
}

Slot NextSlot(const std::vector<Disk>& disks, Slot slot) {
  const Disk& disk = disks[slot.disk];
  if (slot.volume + 1 < disk.info.slots) return {slot.disk, slot.volume + 1};
  return {int((slot.disk + 1) % disks.size()), 1};
}

}  // namespace recstore
