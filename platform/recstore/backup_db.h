#pragma once
// CBackupDB: a backup database written frame by frame into a folder, in the
// layout of a recording disk's data folder (a volume file, day indexes,
// "DVR_VOLUME_INFO.DAT" and "volumelist.lst"), so that CMP4DB opens the
// folder for searching as it opens a disk. Frames come in the order they are
// saved, cameras interleaved; a key frame stored ahead of a camera's first
// picture (key byte 2, its own earlier time) is named by no minute table,
// and a seek that lands on the picture after it starts there.
//
// The folder is made with the first frame saved: a backup of nothing leaves
// nothing behind.

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/recstore/day_index.h"
#include "platform/recstore/records.h"
#include "platform/recstore/volume_appender.h"

namespace recstore {

class CBackupDB {
 public:
  // SaveImage: the frame would take the folder past its size limit; it was
  // not written, and the caller goes on in another folder.
  static constexpr int kFolderFull = 0xFFFF;

  CBackupDB() = default;
  ~CBackupDB();
  CBackupDB(const CBackupDB&) = delete;
  CBackupDB& operator=(const CBackupDB&) = delete;

  // The target folder (Windows-style or native); it need not exist yet.
  // Closes the folder before. 1, or 0 for an empty path.
  int OpenDatabase(const char* path);
  // Writes what waits and the folder's index files; 1 when all of it was
  // written (also when nothing was saved), 0 when not.
  int CloseDatabase();
  // A size limit in thousands of bytes for the whole folder (volume and day
  // indexes), applied while enable is non-zero. The overwrite flag and the
  // root belong to the caller's job and change nothing here.
  void SetBackupFolderSize(int enable, uint32_t sizeKB, int overwrite, const char* root, int flag);
  // 1 saved; kFolderFull when the folder holds frames and this one would pass
  // the limit (nothing written); 0 when it cannot be saved (a bad header, a
  // folder or file that cannot be written, a frame larger than the limit
  // itself).
  int SaveImage(const tagSAVEPARAM* header, const void* data, const tagTEXT_HEADER* textHeader,
                const char* text);

  const std::filesystem::path& folder() const { return folder_; }
  // Bytes the folder holds with what waits in memory.
  uint64_t Bytes() const;

 private:
  bool Start();
  bool FlushDays();

  std::filesystem::path folder_;
  uint64_t limitBytes_ = 0;
  VolumeAppender volume_;
  DayIndexWriter days_;
  std::vector<DayIndexUpdate> updates_;
  std::set<uint32_t> dayKeys_;
  bool failed_ = false;
};

}  // namespace recstore
