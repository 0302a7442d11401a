#pragma once
// Appends frame records to one volume file. Records collect in a memory tail
// and reach the file in one positioned write per flush; links into records
// already in the file are patched there; the volume header, written last,
// says how far the file holds whole records. Readers trust nothing beyond it.

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/recstore/disk_files.h"
#include "platform/recstore/file_io.h"
#include "platform/recstore/volume_format.h"

namespace recstore {

// A camera-minute that received its first entry: the day index must point
// the slot at the table (or raise the slot's value).
struct DayIndexUpdate {
  uint32_t dayKey;
  uint8_t camera;
  uint8_t hour;
  uint8_t minute;
  uint32_t volume;
  uint32_t tableOffset;
  uint32_t value;
};

// A camera's newest minute table, carried into the next volume: the volume
// starts with a table of the same camera-minute, and the old table is linked
// to it before the old volume is sealed.
struct CarriedTable {
  int camera;
  uint64_t minuteKey;
  uint32_t offset;
};

// The place where a camera-minute table of one volume continues in the next.
struct TableLink {
  uint32_t table;  // offset of the table in the earlier volume
  uint32_t volume;
  uint32_t sequence;
  uint32_t offset;
};

// An allocator that leaves new bytes uninitialised, so that growing the tail
// costs no clearing before the frame is copied in.
template <typename T>
struct UninitialisedAllocator : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = UninitialisedAllocator<U>;
  };
  UninitialisedAllocator() = default;
  template <typename U>
  UninitialisedAllocator(const UninitialisedAllocator<U>&) {}
  template <typename U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

class VolumeAppender {
 public:
  // Starts a volume: the file is cut to its header, which gets the number,
  // the recording sequence and the link to the previous volume.
  bool Create(const fs::path& path, char drive, uint32_t volume, uint32_t sequence,
              const VolumeLink& previous);
  // Opens a volume after a stop or a crash: keeps the longest run of whole
  // records from the start, cuts the file behind it and rebuilds the
  // per-camera state from the records. A sealed volume is left as it is
  // (false).
  // The day-index slots of every table in the volume go to updates, so a
  // crash between a flush and the day-index write loses nothing.
  bool Recover(const fs::path& path, std::vector<DayIndexUpdate>& updates);

  // Takes the disk blocks up to `limit` at once where the file system can,
  // so that flushes write into blocks already allocated (and the volume lies
  // in one piece); the file's size stays that of its records. False when the
  // blocks could not be taken, which changes nothing else.
  bool Reserve(uint32_t limit) const { return file_.Reserve(limit); }

  bool IsOpen() const { return file_.IsOpen(); }
  const fs::path& path() const { return path_; }
  uint32_t volume() const { return header_.volume; }
  uint32_t sequence() const { return header_.sequence; }
  char drive() const { return header_.drive; }
  const tagM4DATAHEADER& header() const { return header_; }
  bool IsSealed() const { return header_.flags & kVolumeSealed; }
  uint32_t End() const { return uint32_t(tailBase_ + tail_.size()); }
  uint32_t Frames() const { return header_.frames; }
  size_t Buffered() const { return tail_.size(); }

  // Bytes the record of this frame takes, and whether it opens a table.
  static uint32_t FrameBytes(const tagSAVEPARAM& header, const tagTEXT_HEADER* textHeader);
  // Appends one frame to the tail; its offset, or 0 when the frame is refused.
  // A carried key frame gets kRecordCarriedKey and no minute table.
  uint32_t Append(const tagSAVEPARAM& header, const void* data, const tagTEXT_HEADER* textHeader,
                  const char* text, std::vector<DayIndexUpdate>& updates, bool carried = false);
  // Writes the tail behind the records already in the file. False on a write
  // error (the tail is then dropped and the file cut back to the last flush).
  bool Flush();
  // Makes what the flushes wrote durable (fdatasync), then writes the links
  // into older records and the header that name it. False on an error.
  bool Publish();
  // True when flushed records wait for Publish.
  bool Unpublished() const { return publishedEnd_ != tailBase_ || !patches_.empty(); }

  // Publish in two steps, so that the sync can run while frames keep coming:
  // MarkSync says what a sync now covers (with its own descriptor, which the
  // caller syncs and closes); PublishSynced then names what the sync covered,
  // unless the volume changed meanwhile.
  struct SyncPoint {
    uint64_t generation;
    uint64_t end;
    uint32_t lastRecord;
    tagM4DATAHEADER header;
    int fd;
  };
  SyncPoint MarkSync() const;
  uint64_t generation() const { return generation_; }
  bool PublishSynced(const SyncPoint& point);

  // The last key frame of each camera (0: none), and each camera's table to
  // carry on: that of its last picture (the newest minute, unless the clock
  // went back), else its newest.
  uint32_t LastKeyFrame(int camera) const { return cameras_[camera].lastKey; }
  std::vector<CarriedTable> TablesToCarry() const;
  // Starts the tables that continue those of the previous volume; the links
  // the previous volume's tables get, for SealVolume.
  std::vector<TableLink> ContinueTables(const std::vector<CarriedTable>& tables,
                                    std::vector<DayIndexUpdate>& updates);

  void Close();

 private:
  struct OpenTable {
    uint64_t minuteKey = 0;
    uint32_t offset = 0;
    uint64_t seconds = 0;  // bit s: second s has its entry
    uint32_t value = 0;
  };
  struct Patch {
    uint32_t offset;
    uint32_t value;
  };
  struct CameraState {
    uint32_t lastRecord = 0;
    uint32_t lastKey = 0;
    uint32_t lastNext = 0;  // the last record's link on (recovery only)
    uint64_t lastMinute = 0;  // the minute of the last picture in turn
    std::array<OpenTable, 4> tables{};
    uint8_t nextTable = 0;
  };
  void Reset();
  void Remember();
  void Put(uint32_t fileOffset, uint32_t value);
  OpenTable& TableFor(int camera, uint64_t minuteKey, std::vector<DayIndexUpdate>& updates);
  void NoteFrameTime(const SYSTEMTIME& time);
  bool ScanRecords(int64_t fileSize, std::vector<DayIndexUpdate>& updates, bool* repaired);
  void NoteTableValue(int camera, const tagSAVEPARAM& header, std::vector<DayIndexUpdate>& updates);
  bool WriteHeader();

  File file_;
  fs::path path_;
  tagM4DATAHEADER header_{};
  std::vector<uint8_t, UninitialisedAllocator<uint8_t>> tail_;
  uint64_t tailBase_ = 0;
  uint64_t publishedEnd_ = 0;
  uint64_t generation_ = 0;  // a new one for each volume opened
  uint32_t lastRecord_ = 0;
  std::vector<Patch> patches_;
  std::array<CameraState, kCameraCount> cameras_{};
  // The state after the last flush, to go back to when a flush fails.
  struct Flushed {
    tagM4DATAHEADER header{};
    uint32_t lastRecord = 0;
    size_t patches = 0;
    std::array<CameraState, kCameraCount> cameras{};
  };
  Flushed flushed_;
};

// Finishes a volume that is no longer written: the links of its tables to
// their continuations, then the sealed flag and the link to the next volume,
// synced. Only a volume of that sequence, not yet sealed, is touched.
bool SealVolume(const fs::path& path, uint32_t sequence, const VolumeLink& next,
                const std::vector<TableLink>& links);

}  // namespace recstore
