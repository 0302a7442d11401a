#pragma once
// The recording disks as the writer keeps them: each disk's header file
// "DVR_VOLUME_INFO.DAT" and the disk list "C:\MP4DBINFO.dat".

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/recstore/disk_files.h"
#include "platform/recstore/store_options.h"

namespace recstore {

struct Disk {
  char drive = 0;
  fs::path folder;
  tagDISKINFO info{};
  uint64_t folderId = 0;  // device and inode of the data folder when it was opened
};

// The smallest volume a small drive is given.
inline constexpr uint32_t kMinVolumeBytes = 4u << 20;

// Slot count and volume size of a new disk with this much free space: at
// least two usable volumes. A small drive gets a smaller reserve (down to an
// eighth of its free space), then smaller volumes (down to kMinVolumeBytes);
// none when not even two of those fit.
struct DiskShape {
  uint32_t slots;
  uint32_t volumeBytes;
};
std::optional<DiskShape> ShapeForFreeSpace(uint64_t freeBytes, const StoreOptions& options);

// Drive letters to record on (upper case), as the options say.
std::string RecordingDrives(const StoreOptions& options);
// Opens a drive's data folder and header, creating what is missing (a new
// disk gets its shape, oldest = newest = 0, and the empty volume 0). None
// when the drive cannot be used; why goes to notes.
std::optional<Disk> PrepareDisk(char drive, const StoreOptions& options,
                                std::vector<std::string>& notes);
std::vector<Disk> PrepareDisks(const StoreOptions& options, std::vector<std::string>& notes);
// True while the disk's data folder is the one it was opened from and still
// holds its header (false once the drive was removed or replaced).
bool DiskStillThere(const Disk& disk);
// The largest volume the writer fills on the disk.
uint32_t VolumeLimit(const Disk& disk, const StoreOptions& options);
// Both files are replaced whole (see ReplaceFile).
bool WriteDiskHeader(const Disk& disk);
bool WriteDiskList(const std::vector<Disk>& disks, uint32_t current);

// The volume header of a file, when it carries the marker and our layout.
std::optional<tagM4DATAHEADER> ReadVolumeHeader(const fs::path& path);

// Ring order: the usable volumes 1..slots-1 of each disk, disk after disk.
struct Slot {
  int disk;
  uint32_t volume;
};
Slot NextSlot(const std::vector<Disk>& disks, Slot slot);
inline bool operator==(Slot a, Slot b) { return a.disk == b.disk && a.volume == b.volume; }
uint32_t NextVolumeOnDisk(const Disk& disk, uint32_t volume);

}  // namespace recstore
