/*
 * Prepares the recording drives for the writer and decides in which order their volumes are
 * filled. For each chosen drive it opens or creates the data folder, accepts or rebuilds the disk
 * header, and makes sure volume 0 exists. A drive that fails is left out with a note, and the
 * others go on. Volume 0 stays outside the ring, so a disk with n slots records into n - 1
 * volumes.
 */
#include "platform/recstore/disk_set.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <system_error>

#include "platform/recstore/file_io.h"
#include "platform/win/paths.h"

namespace recstore {
namespace {

constexpr uint32_t kMiB = 1u << 20;

// A failed query counts as no free space, so a new disk there is refused unless a fixed slot count
// is set.
uint64_t FreeBytes(const fs::path& folder) {
  struct statvfs st;
  if (::statvfs(folder.c_str(), &st) != 0) return 0;
  return uint64_t(st.f_bavail) * st.f_frsize;
}

uint64_t FolderId(const fs::path& folder) {
  struct stat st;
  if (::stat(folder.c_str(), &st) != 0) return 0;
  return (uint64_t(st.st_dev) << 40) ^ uint64_t(st.st_ino);
}

bool WriteEmptyVolume(const fs::path& path, char drive) {
  tagM4DATAHEADER header{};
  header.marker = kFileMarker;
  header.magic = kVolumeMagic;
  header.version = kVolumeLayoutVersion;
  header.drive = drive;
  // An empty volume ends right behind its header, at byte 584, and the check word must be the
  // complement of that end.
  header.committedEnd = sizeof header;
  header.committedCheck = ~header.committedEnd;
  return ReplaceFile(path, &header, sizeof header);
}

std::string DriveName(char drive, const fs::path& folder) {
  return std::string("Recording drive ") + drive + ": (" + folder.string() + ")";
}

}  // namespace

std::optional<DiskShape> ShapeForFreeSpace(uint64_t freeBytes, const StoreOptions& options) {
  const uint64_t volume = std::max<uint32_t>(options.volumeBytes, 1);
  uint64_t reserve = options.reserveBytes;
  // The reserve shrinks only when two full volumes would not fit beside it. Either way it stays
  // within the free space, so the subtraction below cannot wrap.
  if (freeBytes < reserve + 2 * volume) reserve = std::min(reserve, freeBytes / 8);
  const uint64_t usable = freeBytes - reserve;
  // The added slot is volume 0. With 200 MiB free, a 50 MiB reserve and 64 MiB volumes, 150 MiB
  // are usable, giving 2 volumes and 3 slots. The cap keeps volume numbers within five digits.
  if (usable >= 2 * volume)
    return DiskShape{uint32_t(std::min<uint64_t>(usable / volume + 1, 99999)),
                     options.volumeBytes};
  // Smaller volumes: as many as fit, up to eight.
  const uint64_t count = std::clamp<uint64_t>(usable / kMinVolumeBytes, 2, 8);
  // Rounded down to whole MiB, the unit the disk header stores. With 87 MiB usable the count is 8
  // and each volume gets 10 MiB; with 7 MiB the count is 2, each would get 3 MiB, and the drive is
  // refused.
  const uint64_t smaller = usable / count / kMiB * kMiB;
  if (smaller < kMinVolumeBytes) return std::nullopt;
  return DiskShape{uint32_t(count + 1), uint32_t(smaller)};
}

std::string RecordingDrives(const StoreOptions& options) {
  std::string drives;
  for (char c : options.drives)
    if (std::isalpha(static_cast<unsigned char>(c))) drives += char(std::toupper(c));
  if (!drives.empty()) return drives;
  // Without letters in the options, the drives from D to Z that exist are taken, and C is not
  // tried.
  for (char c = 'D'; c <= 'Z'; ++c) {
    std::error_code ec;
    if (fs::is_directory(win::DriveRoot(c), ec)) drives += c;
  }
  return drives.empty() ? std::string("D") : drives;
}

std::optional<Disk> PrepareDisk(char drive, const StoreOptions& options,
                                std::vector<std::string>& notes) {
  Disk disk;
  disk.drive = drive;
  disk.folder = DriveDataFolder(drive);
  std::error_code ec;
  if (!fs::is_directory(disk.folder, ec)) {
    fs::create_directories(disk.folder, ec);
    if (!fs::is_directory(disk.folder, ec)) {
      notes.push_back(DriveName(drive, disk.folder) + ": the folder cannot be made (" +
                      (ec ? ec.message() : std::string("something else has its name")) + ")");
      return std::nullopt;
    }
    SyncFolder(disk.folder.parent_path());
  }
  File file = File::OpenRead(disk.folder / kDiskInfoName);
  // Oldest and newest must lie below the slot count. A header failing any of these tests is
  // rebuilt below with both at 0.
  bool valid = file.ReadAt(0, &disk.info, sizeof disk.info) && disk.info.marker == kRecordMarker &&
               disk.info.magic == kDiskMagic && disk.info.slots >= 2 &&
               disk.info.oldest < disk.info.slots && disk.info.newest < disk.info.slots;
  file.Close();
  // A ring of one volume would cut the volume it fills: such a disk is
  // given a second one.
  bool grown = false;
  if (valid && disk.info.slots < 3) {
    disk.info.slots = 3;
    grown = true;
  }
  if (!valid) {
    // The read may have filled the record with rejected data, so it is cleared first.
    disk.info = {};
    disk.info.marker = kRecordMarker;
    disk.info.magic = kDiskMagic;
    DiskShape shape{std::max<uint32_t>(options.slotsPerDisk, 3), options.volumeBytes};
    // A fixed slot count, raised to at least 3, skips the free space check.
    if (options.slotsPerDisk == 0) {
      const uint64_t free = FreeBytes(disk.folder);
      auto fitted = ShapeForFreeSpace(free, options);
      if (!fitted) {
        notes.push_back(DriveName(drive, disk.folder) + " is not used: " +
                        std::to_string(free >> 20) + " MiB free hold not even two volumes of " +
                        std::to_string(kMinVolumeBytes >> 20) + " MiB");
        return std::nullopt;
      }
      shape = *fitted;
    }
    disk.info.volumeMiB = shape.volumeBytes >> 20;
    disk.info.slots = shape.slots;
  }
  disk.info.drive = drive;
  if ((!valid || grown) && !WriteDiskHeader(disk)) {
    notes.push_back(DriveName(drive, disk.folder) + ": its header cannot be written");
    return std::nullopt;
  }
  // A readable volume 0 is kept; otherwise an empty one takes its place.
  if (!ReadVolumeHeader(VolumePath(disk.folder, 0)) &&
      !WriteEmptyVolume(VolumePath(disk.folder, 0), drive)) {
    notes.push_back(DriveName(drive, disk.folder) + ": volume 0 cannot be written");
    return std::nullopt;
  }
  disk.folderId = FolderId(disk.folder);
  return disk;
}

std::vector<Disk> PrepareDisks(const StoreOptions& options, std::vector<std::string>& notes) {
  std::vector<Disk> disks;
  for (char drive : RecordingDrives(options))
    if (auto disk = PrepareDisk(drive, options, notes)) disks.push_back(std::move(*disk));
  return disks;
}

// The folder's identity is compared as well as the header's presence, since another drive mounted
// at the same path could hold a header too.
bool DiskStillThere(const Disk& disk) {
  std::error_code ec;
  return FolderId(disk.folder) == disk.folderId && fs::exists(disk.folder / kDiskInfoName, ec);
}

// The smaller of the disk's own size and the option wins: 10 MiB in the header against 64 MiB
// gives 10. A stored size of 0 means the option applies.
uint32_t VolumeLimit(const Disk& disk, const StoreOptions& options) {
  const uint64_t own = uint64_t(disk.info.volumeMiB) << 20;
  return own != 0 && own < options.volumeBytes ? uint32_t(own) : options.volumeBytes;
}

bool WriteDiskHeader(const Disk& disk) {
  return ReplaceFile(disk.folder / kDiskInfoName, &disk.info, sizeof disk.info);
}

// The whole list is built in memory, 156 bytes for two disks, and compared with the file so that
// an unchanged list is not written again.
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
  File old = File::OpenRead(path);
  std::string held(bytes.size(), '\0');
  if (old.Size() == int64_t(bytes.size()) && old.ReadAt(0, held.data(), held.size()) && held == bytes)
    return true;  // unchanged
  return ReplaceFile(path, bytes.data(), bytes.size());
}

std::optional<tagM4DATAHEADER> ReadVolumeHeader(const fs::path& path) {
  tagM4DATAHEADER header{};
  File file = File::OpenRead(path);
  if (!file.ReadAt(0, &header, sizeof header) || header.marker != kFileMarker ||
      header.magic != kVolumeMagic)
    return std::nullopt;
  return header;
}

// Stays on the one disk: with 5 slots, 4 is followed by 1.
uint32_t NextVolumeOnDisk(const Disk& disk, uint32_t volume) {
  return volume + 1 < disk.info.slots ? volume + 1 : 1;
}

// Needs at least one disk and a valid disk index. Two disks of 3 slots are filled as disk 0
// volumes 1 and 2, disk 1 volumes 1 and 2, then disk 0 volume 1 again.
Slot NextSlot(const std::vector<Disk>& disks, Slot slot) {
  const Disk& disk = disks[slot.disk];
  if (slot.volume + 1 < disk.info.slots) return {slot.disk, slot.volume + 1};
  return {int((slot.disk + 1) % disks.size()), 1};
}

}  // namespace recstore
