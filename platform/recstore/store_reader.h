#pragma once
// The reading side of the database: any number of processes open it while
// the recorder writes. A reader takes no lock; it trusts a volume only up to
// the end its header declares and checks every link it follows.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/recstore/disk_files.h"
#include "platform/recstore/file_io.h"
#include "platform/recstore/volume_format.h"

namespace recstore {

// Day-map layouts of GetDateInformation, chosen by its first selector.
enum DayMapLayout : int {
  kDayMapCameraMajor = 0,  // byte camera x 24 + hour; empty hours 0
  kDayMapHourMajor = 1,    // byte hour x 32 + camera; empty hours left as given (0xFF)
};

// Move results.
inline constexpr int kMoved = 0;
inline constexpr int kMoveFailed = 1;
inline constexpr int kMoveEnd = 2;

class StoreReader {
 public:
  // path: null or empty for the recorder's database (the disk list on C:);
  // a disk list file; a database folder holding "DVR_VOLUME_INFO.DAT" (a
  // disk's data folder or a backup folder); or a folder holding "M4DATA".
  bool Open(const char* path);
  void Close();
  bool IsOpen() const { return !disks_.empty(); }

  int DiskCount() const { return IsOpen() ? int(disks_.size()) : -1; }
  // The listed drives left out because their disk header does not load.
  const std::vector<char>& MissingDrives() const { return missing_; }
  bool Directory(int disk, std::string* out) const;
  bool FirstDay(SYSTEMTIME* out, int disk) const;

  int MonthInfo(int year, int month, uint8_t* days31) const;
  int DateInfo(int year, int month, int day, uint8_t* map768, int layout);
  int MinuteInfo(int hour, int camera, uint8_t* minutes60) const;

  int MoveFirst(int selector, int camera, int kind, const SYSTEMTIME& time);
  int ChangeMoveFirst(int selector, int camera);
  int MoveNext();
  int MovePrevious();
  int MoveDirect(const char* path, uint32_t volume, uint32_t position);
  int LookUpImage(tagPOS_ACCESS_INFO* info);

  // Current frame and the key frame it decodes from.
  bool CurrentHeader(tagSAVEPARAM* header, tagTEXT_HEADER* text) const;
  bool KeyHeader(tagSAVEPARAM* header, tagTEXT_HEADER* text);
  bool CurrentData(void* buffer, uint32_t capacity, char* text, uint32_t textCapacity,
                   tagDB_DATA_POS* place) const;
  bool KeyData(void* buffer, uint32_t capacity, char* text, uint32_t textCapacity,
               tagDB_DATA_POS* place);

 private:
  struct Disk {
    fs::path folder;
    char drive;
  };
  struct Volume {
    int disk = 0;
    uint32_t number = 0;
    File file;
    tagM4DATAHEADER header{};
    bool stale = false;  // the file was started again as a new volume
    bool Refresh();
    // The writer started the slot again: the new volume's file took the
    // name, and this handle still reads the old recording.
    bool Replaced() const;
  };
  using VolumePtr = std::shared_ptr<Volume>;
  struct Record {
    VolumePtr volume;
    uint32_t offset = 0;
    RecordHead head{};
    tagSAVEPARAM frame{};
    tagTEXT_HEADER text{};
    bool IsFrame() const { return head.kind == uint8_t(RecordKind::Frame); }
    bool HasText() const { return head.flags & kRecordHasText; }
  };
  struct Candidate {
    VolumePtr volume;
    uint32_t offset = 0;
  };

  VolumePtr OpenVolume(int disk, uint32_t number, uint32_t sequence = 0);
  VolumePtr FindVolume(char drive, int nearDisk, uint32_t number, uint32_t sequence);
  VolumePtr NeighbourVolume(const Volume& from, bool forward);
  bool ReadRecord(const VolumePtr& volume, uint32_t offset, Record& out);
  // The frame a seek that landed on `landed` shows first: the carried key
  // frame just before it, or itself. *key gets the landed frame's key frame
  // when it was read on the way.
  Record StartOfVolumeCarry(const Record& landed, Record* key);
  static bool IsKeyOf(const Record& key, const Record& frame);
  bool Matches(const Record& r) const;
  bool StepForward(Record& r);
  bool StepBackward(Record& r);
  bool FirstOfCameraIn(const VolumePtr& volume, int camera, Record& out);
  bool LastOfCameraIn(const VolumePtr& volume, int camera, Record& out);
  bool FindFirst(int camera, int kind, const SYSTEMTIME& time, Candidate& out);
  bool FindFirstInDays(int camera, int kind, const SYSTEMTIME& time, bool recheckDays,
                       Candidate& out);
  bool SecondsFrom(Candidate table, int camera, uint64_t minuteKey, int fromSecond,
                   Candidate& out);
  bool ReadData(const Record& r, void* buffer, uint32_t capacity, char* text,
                uint32_t textCapacity, tagDB_DATA_POS* place) const;
  int DiskOf(const fs::path& folder) const;
  // Entries of a day from the disk's day index, through a small cache of
  // open index files (with recheck, reopened when the writer removed or
  // replaced one).
  bool DayEntries(int disk, uint32_t day, int first, int count, bool recheck,
                  tagDAYINDEXENTRY* out);

  struct OpenDay {
    int disk;
    uint32_t day;
    File file;
  };
  std::vector<OpenDay> days_;

  std::vector<Disk> disks_;
  std::vector<char> missing_;
  std::vector<VolumePtr> cache_;
  int camera_ = kAllCameras;
  bool sound_ = false;
  bool positioned_ = false;
  Record current_;
  bool keyValid_ = false;
  Record key_;
  uint32_t loadedDay_ = 0;
};

}  // namespace recstore
