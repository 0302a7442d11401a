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
};

// Drive letters to record on (upper case), as the options say.
std::string RecordingDrives(const StoreOptions& options);
// Opens each drive's data folder and header, creating what is missing (a new
// disk gets its slot count, oldest = newest = 0, and the empty volume 0).
// Drives whose folder cannot be made are left out.
std::vector<Disk> PrepareDisks(const StoreOptions& options);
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
uint32_t NextVolumeOnDisk(const Disk& disk, uint32_t volume);

}  // namespace recstore
