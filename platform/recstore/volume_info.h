#pragma once
// CDBVolumeInfo: the database's volume files in recording order over all
// disks, for the backup program's whole-volume copies. It reads the disk
// files directly (CDBDiskReader); the walk is bounded by the disks' slot
// counts, so a disk header naming a newest volume beyond its slots ends it.

#include <cstdint>
#include <filesystem>

#include "platform/recstore/db_disk_reader.h"

namespace recstore {

class CDBVolumeInfo {
 public:
  // Loads the disks of the disk list; 0 when none loads.
  int OpenDataBase();
  // The volumes of one folder instead (CDBDiskReader's folder mode); the
  // paths are then that folder's files.
  int OpenFolder(const std::filesystem::path& folder);
  void CloseDataBase();
  // The first volume, from the oldest on, whose last frame is not earlier
  // than the time (whole seconds): its disk index, number and path
  // ("D:\M4DATA\M4DATA00012.DAT", 260 bytes with the terminator). 0 when none.
  int MoveFirstVolume(SYSTEMTIME from, int* disk, unsigned long* volume, char* path);
  // The volume's 584-byte header; 0 when it cannot be read.
  int GetCurrentVolumeInfo(int disk, unsigned long volume, tagM4DATAHEADER* header) const;
  // The volume after (disk, volume) in recording order; 1 while there is one.
  int MoveNextVolume(int disk, unsigned long volume, int* nextDisk, unsigned long* nextVolume,
                     char* path);

 private:
  int Opened();
  bool PathOf(int disk, unsigned long volume, char* path) const;

  CDBDiskReader reader_;
  bool open_ = false;
  uint64_t steps_ = 0;
  uint64_t mostSteps_ = 0;
};

}  // namespace recstore
