#pragma once
// CBackupEngine: copies recorded frames, one by one in recording order, from
// the recorder's database (CMP4DB, opened for searching) into a backup
// database in a folder (CBackupDB). The minute copy takes one clock minute of
// chosen cameras, the range copy a schedule entry's cameras from a resume
// position up to the entry's end. Each camera starts with its key frame
// (stored ahead of its first picture with key byte 2) in every copy call.
//
// It reports through callbacks, on the copying thread: a status code for
// every failure or stop, and a progress notice for every frame saved.
// A job's calling order: Open, OpenTarget, [SetFolderSize], CopyMinute
// (repeatedly) or CopyRange, CloseTarget, Close.

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

#include "archiver/backup_schedule.h"
#include "platform/recstore/backup_db.h"
#include "platform/recstore/mp4db.h"

namespace archiver {

using recstore::SYSTEMTIME;

// Status codes.
enum BackupStatus : int {
  kStatusStopped = 3,
  kStatusSaveFailed = 21,
  kStatusNoRecordedDay = 22,
  kStatusNoPosition = 23,
  kStatusKeyHeaderFailed = 31,
  kStatusKeyDataFailed = 32,  // the range copy also raises it for a failed key header
  kStatusDataFailed = 34,
  kStatusMoveFailed = 35,
  // A frame or its text larger than the copy buffers: it is skipped.
  kStatusFrameTooLarge = 36,
  kStatusTargetFull = 41,
};

// Which copy a progress notice comes from.
enum BackupCopyKind : int { kMinuteCopy = 1, kRangeCopy = 2 };

// CopyMinute and CopyRange results besides 0 (failure or stop).
inline constexpr int kCopyDone = 1;
inline constexpr int kCopyNothing = 2;  // CopyMinute: nothing recorded that day, or no position
inline constexpr int kCopyTargetFull = recstore::CBackupDB::kFolderFull;
inline constexpr int kCopyNoDay = -1;  // CopyRange: no recorded day up to today, or no position

// CheckFrame results.
enum FrameCheck : int { kFrameSave = 0, kFramePass = 1, kFramePastEnd = 2 };

inline constexpr uint32_t kFrameBufferBytes = 204'800;
inline constexpr uint32_t kTextBufferBytes = 5'120;

struct BackupNotices {
  std::function<void(int code)> status;
  std::function<void(int camera, int kind)> progress;
};

class CBackupEngine {
 public:
  CBackupEngine() = default;
  CBackupEngine(const CBackupEngine&) = delete;
  CBackupEngine& operator=(const CBackupEngine&) = delete;

  void SetNotices(BackupNotices notices) { notices_ = std::move(notices); }
  // The stop button's request, seen after the current frame.
  void RequestStop() { stop_ = 1; }
  void ClearStop() { stop_ = 0; }

  // Opens the recorder's database (or the database at sourcePath) for
  // searching; non-zero when open. Clears the stop flag.
  int Open(const char* sourcePath = nullptr);
  void Close();
  int OpenTarget(const char* folder) { return target_.OpenDatabase(folder); }
  int CloseTarget() { return target_.CloseDatabase(); }
  // Size in thousands of bytes (megabytes times 1000).
  void SetFolderSize(int enable, uint32_t size, int overwrite, const char* root) {
    target_.SetBackupFolderSize(enable, size, overwrite, root, 0);
  }

  // One minute of the cameras whose flag is non-zero: kCopyDone,
  // kCopyNothing, 0 (failure or stop) or kCopyTargetFull. The folder is made
  // with the first frame saved.
  int CopyMinute(const char* folder, int year, int month, int day, int hour, int minute,
                 const int cameras[kBackupCameras]);
  // The entry's cameras (flag 1) from start up to the entry's end time:
  // kCopyDone (end passed, end of data or stopped), 0 (a save failed),
  // kCopyTargetFull or kCopyNoDay. rangeEnd() then holds where it stopped.
  int CopyRange(const tagBACKUP_SCHEDULE& entry, SYSTEMTIME start);

  static FrameCheck CheckFrame(const tagBACKUP_SCHEDULE& entry, const recstore::tagSAVEPARAM& frame);
  // The calendar date after the given one.
  static void NextDay(int year, int month, int day, int* outYear, int* outMonth, int* outDay);

  SYSTEMTIME lastSaved() const;
  SYSTEMTIME rangeEnd() const;
  bool isOpen() const { return open_ != 0; }
  recstore::CMP4DB& source() { return source_; }

 private:
  struct Copy;
  int SaveFrame(Copy& copy);
  int SaveKeyFrame(Copy& copy);
  int Store(Copy& copy);
  // After a frame: 0 to go on, else the copy ends (with *result set).
  bool AfterFrame(Copy& copy, int* result);
  void Raise(int code) const;
  void SetRangeEnd(const SYSTEMTIME& time);

  int open_ = 0;
  recstore::CMP4DB source_;
  recstore::CBackupDB target_;
  BackupNotices notices_;
  std::atomic<int> stop_{0};
  mutable std::mutex timesMutex_;
  SYSTEMTIME lastSaved_{};
  SYSTEMTIME rangeEnd_{};
};

}  // namespace archiver
