#pragma once
// The direct readers of the database's disk files, as the network server and
// the backup program use them without the database: the disk list, each
// disk's header, the headers of the oldest and newest volumes, and the walk
// over the volumes of all disks in recording order.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/recstore/disk_files.h"
#include "platform/recstore/file_io.h"
#include "platform/win/named_mutex.h"

namespace recstore {

class CDBInfoFile {
 public:
  // Reads "C:\MP4DBINFO.dat": the disk count and the second word, and at
  // most capacity records. FALSE when the file does not open; TRUE also
  // when the header is short (count and word then stay as they were).
  static bool Read(tagDISKINFO* records, int capacity, uint32_t* count, uint32_t* secondWord);
};

class CDBFile {
 public:
  // Mode 0 reading (the file must exist), 1 writing (created when missing), 2 both.
  bool Open(const std::string& windowsPath, int mode);
  // TRUE only when the whole count was read.
  bool Read(void* buffer, uint32_t count);
  void Close() { file_.Close(); }
  bool IsOpen() const { return file_.IsOpen(); }

 private:
  File file_;
  uint64_t at_ = 0;
};

class CDBDisk {
 public:
  CDBDisk();
  // Reads "<d>:\M4DATA\DVR_VOLUME_INFO.DAT"; TRUE when it carries 0x0202.
  bool Load(char drive);
  // Reads the header file of a folder, keeping the letter it holds.
  bool LoadFile(const std::filesystem::path& infoFile);
  char GetDriveLetter() const { return header_.drive; }
  uint32_t GetSlotCount() const { return header_.slots; }
  uint32_t GetOldestVolume() const { return header_.oldest; }
  uint32_t GetNewestVolume() const { return header_.newest; }
  uint32_t GetCurrentVolume() const { return current_; }
  const tagDISKINFO& Header() const { return header_; }

 private:
  win::NamedMutex mutex_;
  tagDISKINFO header_{};
  uint32_t current_ = 0;
};

// A walk position kept with the letter of its disk's drive, so that it is
// not taken for a position on another drive once the disk indexes shift.
struct DiskPosition {
  int disk = 0;
  char drive = 0;
  uint32_t volume = 0;
};

class CDBDiskReader {
 public:
  static constexpr int kCapacity = kMaxListedDisks;

  // (Re)loads the disks of the disk list; TRUE when one loaded. A listed
  // drive whose header does not load is left out (and said once).
  bool Load();
  // The letters of the listed drives left out by the last Load.
  const std::vector<char>& GetMissingDrives() const { return missing_; }
  // True when the disk index names that drive now (a stored position taken
  // before a drive went missing may name another one).
  bool DiskNamesDrive(int disk, char drive) const;
  // Folder mode: the one disk of a folder that holds "DVR_VOLUME_INFO.DAT"
  // and volume files named "M4DATA%05d.DAT" (a disk's data folder found
  // elsewhere, or a backup folder, whose "volumelist.lst" names the volume
  // of each slot). TRUE when the header loads; Load leaves folder mode.
  bool LoadFolder(const std::filesystem::path& folder);
  bool InFolderMode() const { return !folder_.empty(); }
  void Unload();
  int GetDiskCount() const { return int(disks_.size()); }
  const CDBDisk* GetDisk(int index) const;
  // Reads the newest and oldest volume header of each disk and finds the
  // disk holding the oldest and the one holding the newest recording.
  void FindOldestNewest();
  int GetOldestDisk() const { return oldestDisk_; }
  int GetNewestDisk() const { return newestDisk_; }
  // First-frame time of each disk's oldest volume and last-frame time of its
  // newest, as read by FindOldestNewest (zero when unreadable).
  SYSTEMTIME GetFirstTime(int disk) const;
  SYSTEMTIME GetLastTime(int disk) const;

  void GetOldestPosition(int* disk, uint32_t* volume) const;
  bool SetPosition(int disk, uint32_t volume);
  void GetPosition(int* disk, uint32_t* volume) const;
  // The position with its drive letter, and back: FALSE, the position left
  // as it was, when the disk index names another drive now.
  DiskPosition GetDiskPosition() const;
  bool SetPosition(const DiskPosition& position);
  // Moves to the volume after (disk, volume); FALSE at the newest volume of
  // the newest disk.
  bool NextVolume(int disk, uint32_t volume);

  // The volume file of a disk's slot: "<d>:\M4DATA\M4DATA%05d.DAT", in
  // folder mode "M4DATA%05d.DAT" under the folder; empty for no such disk.
  std::filesystem::path VolumeFile(int disk, uint32_t volume) const;
  // Its 584-byte header.
  std::optional<tagM4DATAHEADER> ReadVolumeHeader(int disk, uint32_t volume) const;

 private:
  std::vector<std::unique_ptr<CDBDisk>> disks_;
  std::vector<char> missing_;
  std::vector<SYSTEMTIME> first_, last_;
  int oldestDisk_ = 0, newestDisk_ = 0;
  int currentDisk_ = 0;
  uint32_t currentVolume_ = 0;
  std::filesystem::path folder_;
  std::vector<uint32_t> slotVolumes_;  // folder mode: the volume of each listed slot
};

// Reads the 584-byte header of "<d>:\M4DATA\M4DATA%05d.DAT".
std::optional<tagM4DATAHEADER> ReadVolumeFileHeader(char drive, uint32_t volume);

}  // namespace recstore
