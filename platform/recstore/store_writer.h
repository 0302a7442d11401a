#pragma once
// The recording side of the database: one writer process appends the frames
// of every camera to the current volume, moves along the ring of volume slots
// of the recording disks, keeps the disk files current and reuses the oldest
// volume when the disks are full.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/recstore/day_index.h"
#include "platform/recstore/disk_set.h"
#include "platform/recstore/store_options.h"
#include "platform/recstore/volume_appender.h"
#include "platform/win/file_lock.h"

namespace recstore {

enum class StoreEvent { Volume, DayCount };

class StoreWriter {
 public:
  explicit StoreWriter(StoreOptions options);
  ~StoreWriter();
  StoreWriter(const StoreWriter&) = delete;
  StoreWriter& operator=(const StoreWriter&) = delete;

  // 0 when the database is ready (made or repaired when no writer runs);
  // 2 when there is no usable recording drive; 3 when the disk list cannot be
  // written.
  int Check();
  // True while a writer (of any process) has the database open.
  static bool WriterRuns();
  // Takes the writer's lock, prepares the disks and continues in the newest
  // volume (after a crash: behind its last whole record).
  bool Open();
  void Close();
  bool IsOpen() const;

  // 1 when the frame was taken, 0 when it was refused (bad header, or the
  // disk does not take the write). Path and position of the stored frame out.
  int Save(const tagSAVEPARAM& header, const void* data, const tagTEXT_HEADER* textHeader,
           const char* text, std::string* path, uint32_t* position);
  // Writes every waiting frame now.
  bool Flush();

  void SetListener(std::function<void(StoreEvent)> listener);
  // What happened to a recording drive (refused, failing, taken up again),
  // one line naming the drive. Also written to standard error.
  void SetNoticeListener(std::function<void(const std::string&)> listener);

  bool FirstTime(SYSTEMTIME* out);
  bool LastTime(SYSTEMTIME* out);
  // Drive letter, 0-based index of the current volume on its disk and the
  // usable volumes of that disk.
  bool CurrentVolumeDrive(char* drive, int* index, int* count);
  // Usable volumes of all disks and the 0-based place of the current volume
  // in the ring.
  bool VolumeNumbers(int* count, int* current);
  int DayCount();

 private:
  // Where a camera's last key frame lies in the filled volume (opened once
  // for every camera).
  struct CarriedKey {
    std::shared_ptr<const File> volume;
    uint32_t offset = 0;
  };
  // The volume last filled, until the next one has started and it is sealed.
  struct Filled {
    bool valid = false;
    Slot slot{0, 0};
    fs::path path;
    VolumeLink link{};
    std::vector<CarriedTable> tables;
  };
  // A volume change not yet made durable: the volume filled (its last
  // records written, not yet synced; none when it was synced already), the
  // day-index slots of its tables, and the seal it gets once the continuing
  // tables of the next volume are synced. The flusher finishes it off the
  // writer's lock; the next change or Close waits for it.
  struct Closing {
    std::unique_ptr<VolumeAppender> volume;
    fs::path path;
    fs::path folder;
    uint32_t sequence = 0;
    std::vector<DayIndexUpdate> updates;
    VolumeLink next{};
    std::vector<TableLink> links;
  };

  bool LockWriter(bool wait);
  int CheckLocked();
  bool OpenLocked();
  bool StartVolume(Slot slot, const VolumeLink& previous);
  bool Advance();
  bool Retake();
  bool WouldFill(uint32_t need) const;
  void SettleFilled(std::unique_ptr<VolumeAppender> filled, const fs::path& folder,
                    std::vector<DayIndexUpdate> updates);
  bool FinishClosingLocked();
  void FinishClosingUnlocked(std::unique_lock<std::mutex>& guard, uint32_t now);
  void KeepUpdates(const fs::path& folder, std::vector<DayIndexUpdate> updates);
  void CheckDrive(uint32_t now);
  bool FlushLocked(bool publish);
  bool PublishLocked(uint32_t now);
  void SyncUnlocked(std::unique_lock<std::mutex>& guard, uint32_t now);
  struct Leftover {
    fs::path folder;
    std::vector<DayIndexUpdate> updates;
  };
  // Day-index slots on their way to the day index: taken under the lock,
  // written (by the flusher without it), and what was not taken put back.
  struct DayIndexWork {
    fs::path folder;
    std::vector<DayIndexUpdate> ready;
    std::vector<Leftover> leftover;
    bool readyTaken = false;
    std::vector<uint32_t> newDays;
  };
  void ApplyDayIndex(uint64_t syncedEnd);
  void ApplyDayIndexUnlocked(std::unique_lock<std::mutex>& guard, uint64_t syncedEnd);
  DayIndexWork TakeDayIndexWork(uint64_t syncedEnd);
  void WriteDayIndex(DayIndexWork& work);
  void SettleDayIndexWork(DayIndexWork work);
  void Broken(const char* what, int error);
  bool CopyCarriedKey(int camera);
  void RecountDays();
  void Notify(StoreEvent event);
  void Notice(const std::string& text);
  std::string DriveName(int disk) const;
  void FireEvents();
  void FlusherLoop();
  bool PresyncDue() const;
  // Milliseconds until the flusher has work, 0 when it has some now; none
  // while it has nothing to wait for (a frame, a volume change or the close
  // wakes it).
  std::optional<uint32_t> FlusherDueIn(uint32_t now) const;
  // After a frame: wakes the flusher when the frame brought it work sooner
  // than it means to look.
  void WakeFlusherIfLate(uint32_t now);

  const StoreOptions options_;
  mutable std::mutex mutex_;
  win::FileLock lock_;
  bool locked_ = false;
  bool open_ = false;
  std::vector<Disk> disks_;
  Slot current_{0, 0};
  uint32_t sequence_ = 0;
  VolumeAppender appender_;
  std::string currentPath_;  // Windows-style path of the current volume
  DayIndexWriter dayIndex_;
  std::vector<DayIndexUpdate> updates_;
  size_t updatesFlushed_ = 0;  // updates_ whose tables were written
  std::vector<Leftover> leftover_;  // slots of earlier volumes the day index did not take
  std::array<CarriedKey, kCameraCount> carriedKeys_{};
  std::set<uint32_t> days_;
  Filled filled_;
  std::optional<Closing> closing_;  // waiting for the flusher
  bool finishing_ = false;          // the flusher is finishing a change
  std::condition_variable finished_;
  std::optional<Slot> nextStart_;  // where the next volume starts, when not after current_
  uint32_t firstWaitingTick_ = 0;
  uint32_t lastRetryTick_ = 0;
  uint32_t lastSyncTick_ = 0;
  uint32_t lastDriveCheckTick_ = 0;
  uint64_t presyncedGeneration_ = 0;  // the volume synced ahead of its change
  bool broken_ = false;

  std::function<void(StoreEvent)> listener_;
  std::function<void(const std::string&)> noticeListener_;
  std::vector<StoreEvent> events_;
  std::vector<std::string> notices_;

  std::thread flusher_;
  std::condition_variable wake_;
  bool stopFlusher_ = false;
  bool flusherAsleep_ = false;
  std::optional<uint32_t> flusherWakesAt_;  // the tick it sleeps until; none: until woken
};

}  // namespace recstore
