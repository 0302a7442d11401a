#include "platform/recstore/store_writer.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/recstore/time_util.h"
#include "platform/win/paths.h"
#include "platform/win/systime.h"

namespace recstore {
namespace {

fs::path WriterLockFile() { return win::RunDirectory() / "RecStore.writer.lock"; }

// The newest volume over all disks and its sequence. A volume started but
// not yet entered in its disk header (a crash in between) is found behind
// it, and the disk header is mended.
std::optional<Slot> FindNewest(std::vector<Disk>& disks, uint32_t* sequence) {
  std::optional<Slot> newest;
  *sequence = 0;
  for (int i = 0; i < int(disks.size()); ++i) {
    if (disks[i].info.newest == 0) continue;
    auto header = ReadVolumeHeader(VolumePath(disks[i].folder, disks[i].info.newest));
    if (header && header->sequence > *sequence) {
      *sequence = header->sequence;
      newest = Slot{i, disks[i].info.newest};
    }
  }
  // Behind the newest volume (or the first slot, when no volume is named yet).
  const Slot after = newest ? NextSlot(disks, *newest) : Slot{0, 1};
  auto header = ReadVolumeHeader(VolumePath(disks[after.disk].folder, after.volume));
  if (header && header->sequence > *sequence) {
    *sequence = header->sequence;
    newest = after;
    Disk& disk = disks[after.disk];
    disk.info.newest = after.volume;
    if (disk.info.oldest == 0) disk.info.oldest = after.volume;
    WriteDiskHeader(disk);
  }
  return newest;
}

// A crash between starting a volume and sealing the one before it leaves
// that one unfinished, its last records perhaps behind its committed end
// (the writer moves on before they are synced): it is recovered like the
// volume being written, its newest tables are continued in the recovered
// volume (where they are not yet) and it is sealed, so that walks and seeks
// go on into the recovered one.
void FinishPrevious(const std::vector<Disk>& disks, VolumeAppender& volume,
                    std::vector<DayIndexUpdate>& updates, DayIndexWriter& dayIndex) {
  const VolumeLink previous = volume.header().previous;
  if (previous.sequence == 0) return;
  for (const Disk& disk : disks) {
    if (disk.drive != previous.drive) continue;
    const fs::path path = VolumePath(disk.folder, previous.volume);
    auto header = ReadVolumeHeader(path);
    if (!header || header->sequence != previous.sequence || (header->flags & kVolumeSealed)) return;
    VolumeAppender filled;
    std::vector<DayIndexUpdate> filledUpdates;
    if (!filled.Recover(path, filledUpdates)) return;
    std::vector<uint32_t> ignored;
    dayIndex.Apply(disk.folder, filledUpdates, ignored);
    std::vector<TableLink> links = volume.ContinueTables(filled.TablesToCarry(), updates);
    filled.Close();
    if (!volume.Flush() || !volume.Publish()) links.clear();
    SealVolume(path, previous.sequence,
               VolumeLink{volume.drive(), {}, volume.volume(), volume.sequence()}, links);
    return;
  }
}

}  // namespace

StoreWriter::StoreWriter(StoreOptions options) : options_(std::move(options)) {}

bool StoreWriter::WriterRuns() {
  win::FileLock lock(WriterLockFile());
  return lock.IsOpen() && !lock.Lock(win::FileLock::Mode::Exclusive, 0);
}

StoreWriter::~StoreWriter() { Close(); }

bool StoreWriter::LockWriter(bool wait) {
  if (locked_) return true;
  lock_ = win::FileLock(WriterLockFile());
  locked_ = lock_.Lock(win::FileLock::Mode::Exclusive, wait ? 200 : 0);
  return locked_;
}

int StoreWriter::Check() {
  const int result = CheckLocked();
  FireEvents();
  return result;
}

int StoreWriter::CheckLocked() {
  std::lock_guard guard(mutex_);
  if (open_) return 0;
  if (!LockWriter(false)) {
    // Another process records: look, touch nothing.
    File list = File::OpenRead(DiskListFile());
    tagDBINFOHEADER header{};
    return list.ReadAt(0, &header, sizeof header) && header.diskCount > 0 ? 0 : 2;
  }
  std::vector<std::string> notes;
  std::vector<Disk> disks = PrepareDisks(options_, notes);
  for (const std::string& note : notes) Notice(note);
  int result = 0;
  if (disks.empty()) {
    result = 2;
  } else if (!WriteDiskList(disks, 0)) {
    result = 3;
  } else {
    // Repair the volume being written, so readers find whole records, and
    // finish the one before it (sealed volumes are left alone).
    uint32_t sequence = 0;
    if (auto newest = FindNewest(disks, &sequence)) {
      const Disk& disk = disks[newest->disk];
      VolumeAppender repair;
      std::vector<DayIndexUpdate> updates;
      if (repair.Recover(VolumePath(disk.folder, newest->volume), updates)) {
        FinishPrevious(disks, repair, updates, dayIndex_);
        std::vector<uint32_t> ignored;
        dayIndex_.Apply(disk.folder, updates, ignored);
        dayIndex_.Sync();
      }
    }
    dayIndex_.CloseAll();
  }
  lock_.Unlock();
  lock_ = win::FileLock();
  locked_ = false;
  return result;
}

bool StoreWriter::Open() {
  {
    std::lock_guard guard(mutex_);
    if (open_) return true;
    if (!LockWriter(true)) return false;
    if (!OpenLocked()) {
      appender_.Close();
      lock_.Unlock();
      locked_ = false;
      return false;
    }
    open_ = true;
    stopFlusher_ = false;
    if (options_.flushThread) flusher_ = std::thread([this] { FlusherLoop(); });
  }
  FireEvents();
  return true;
}

bool StoreWriter::OpenLocked() {
  std::vector<std::string> notes;
  disks_ = PrepareDisks(options_, notes);
  for (const std::string& note : notes) Notice(note);
  if (disks_.empty()) return false;
  filled_ = {};
  nextStart_.reset();
  broken_ = false;
  const std::optional<Slot> newest = FindNewest(disks_, &sequence_);
  RecountDays();
  if (!newest) {
    nextStart_ = Slot{0, 1};
    if (!Advance()) return false;
  } else {
    current_ = *newest;
    const fs::path path = VolumePath(disks_[current_.disk].folder, current_.volume);
    std::vector<DayIndexUpdate> updates;
    const bool recovered = appender_.Recover(path, updates);
    if (recovered) {
      appender_.Reserve(VolumeLimit(disks_[current_.disk], options_));
      FinishPrevious(disks_, appender_, updates, dayIndex_);
      std::vector<uint32_t> newDays;
      dayIndex_.Apply(disks_[current_.disk].folder, updates, newDays);
      dayIndex_.Sync();
      days_.insert(newDays.begin(), newDays.end());
      currentPath_ = win::ToWindowsPath(path);
    } else {
      // Sealed, or not a volume: recording goes on in the slot after it.
      auto header = ReadVolumeHeader(path);
      filled_ = {true, current_, path,
                 VolumeLink{disks_[current_.disk].drive, {}, current_.volume,
                            header ? header->sequence : 0},
                 {}};
      nextStart_ = NextSlot(disks_, current_);
    }
    if (!recovered || appender_.End() >= VolumeLimit(disks_[current_.disk], options_)) {
      if (!Advance()) return false;
    }
  }
  WriteDiskList(disks_, uint32_t(current_.disk));
  lastSyncTick_ = lastDriveCheckTick_ = win::GetTickCount();
  Notify(StoreEvent::Volume);
  Notify(StoreEvent::DayCount);
  return true;
}

void StoreWriter::RecountDays() {
  days_.clear();
  for (const Disk& disk : disks_)
    for (uint32_t day : ListDayIndexes(disk.folder)) days_.insert(day);
}

std::string StoreWriter::DriveName(int disk) const {
  const Disk& d = disks_[disk];
  return std::string("Recording drive ") + d.drive + ": (" + d.folder.string() + ")";
}

// Starts recording into a slot: a volume that still holds recordings loses
// its day-index slots first, then the file is cut and gets its new header,
// and only then does the disk header name it as the newest.
bool StoreWriter::StartVolume(Slot slot, const VolumeLink& previous) {
  Disk& disk = disks_[slot.disk];
  const fs::path path = VolumePath(disk.folder, slot.volume);
  const size_t daysBefore = days_.size();
  auto old = ReadVolumeHeader(path);
  if (old && old->sequence != 0) {
    uint32_t from = 0, to = 0;
    if (!IsZeroTime(old->firstFrame) && !IsZeroTime(old->lastFrame)) {
      from = PreviousDayKey(DayKey(old->firstFrame));
      to = DayKey(old->lastFrame);
    }
    std::vector<uint32_t> emptied;
    const bool cleared = dayIndex_.ClearVolume(disk.folder, slot.volume, from, to, emptied);
    if (!emptied.empty()) RecountDays();
    if (!cleared) return false;  // no slot may name the recording that replaces it
  }
  if (!appender_.Create(path, disk.drive, slot.volume, sequence_ + 1, previous)) {
    appender_.Close();
    return false;
  }
  appender_.Reserve(VolumeLimit(disk, options_));
  ++sequence_;
  const tagDISKINFO before = disk.info;
  if (disk.info.oldest == 0) {
    disk.info.oldest = slot.volume;
  } else if (disk.info.oldest == slot.volume && disk.info.newest != slot.volume) {
    disk.info.oldest = NextVolumeOnDisk(disk, slot.volume);
  }
  disk.info.newest = slot.volume;
  if (!WriteDiskHeader(disk)) {
    disk.info = before;
    appender_.Close();
    return false;
  }
  const bool otherDisk = slot.disk != current_.disk;
  current_ = slot;
  currentPath_ = win::ToWindowsPath(path);
  // The disk list's readers take its disks from it; it changes with the disk.
  if (otherDisk) WriteDiskList(disks_, uint32_t(slot.disk));
  if (days_.size() != daysBefore) Notify(StoreEvent::DayCount);
  return true;
}

// Moves recording to the next volume. The volume filled so far is sealed
// only once the next one exists; a start that fails is tried again in the
// same slot, never in the one just filled. The change itself writes but
// waits for no sync: the filled volume is made durable and sealed by the
// flusher (or here, without one), and the change after it first finishes
// it.
bool StoreWriter::Advance() {
  if (closing_) FinishClosingLocked();
  std::unique_ptr<VolumeAppender> filled;
  std::vector<DayIndexUpdate> filledUpdates;
  const fs::path filledFolder = disks_[current_.disk].folder;
  if (appender_.IsOpen()) {
    FlushLocked(false);
    filled_ = {true, current_, appender_.path(),
               VolumeLink{appender_.drive(), {}, appender_.volume(), appender_.sequence()},
               appender_.TablesToCarry()};
    const auto volume = std::make_shared<const File>(File::OpenRead(appender_.path()));
    for (int c = 0; c < kCameraCount; ++c)
      carriedKeys_[c] = appender_.LastKeyFrame(c) != 0
                            ? CarriedKey{volume, appender_.LastKeyFrame(c)}
                            : CarriedKey{};
    filled = std::make_unique<VolumeAppender>(std::move(appender_));
    nextStart_ = NextSlot(disks_, current_);
    // The slots of its tables wait for its sync.
    filledUpdates = std::move(updates_);
  } else if (!updates_.empty()) {
    // The slots not yet taken name the old volume's disk, which may not be
    // the next one's: they wait apart.
    KeepUpdates(filledFolder, std::move(updates_));
  }
  updates_.clear();
  updatesFlushed_ = 0;
  Slot next = nextStart_.value_or(Slot{0, 1});
  if (filled_.valid && next == filled_.slot) next = NextSlot(disks_, next);
  if (filled_.valid && next == filled_.slot) {  // a ring of one volume
    SettleFilled(std::move(filled), filledFolder, std::move(filledUpdates));
    return false;
  }
  nextStart_ = next;
  if (!StartVolume(next, filled_.valid ? filled_.link : VolumeLink{})) {
    broken_ = true;
    SettleFilled(std::move(filled), filledFolder, std::move(filledUpdates));
    return false;
  }
  nextStart_.reset();
  if (filled_.valid) {
    Closing closing;
    closing.volume = std::move(filled);
    closing.path = filled_.path;
    closing.folder = filledFolder;
    closing.sequence = filled_.link.sequence;
    closing.updates = std::move(filledUpdates);
    closing.next = VolumeLink{appender_.drive(), {}, appender_.volume(), appender_.sequence()};
    closing.links = appender_.ContinueTables(filled_.tables, updates_);
    closing_ = std::move(closing);
    filled_ = {};
    if (options_.flushThread && open_) {
      wake_.notify_all();
    } else if (!FinishClosingLocked()) {
      return false;
    }
  }
  broken_ = false;
  Notify(StoreEvent::Volume);
  return true;
}

// A filled volume whose next one could not be started is made durable now;
// it is sealed once the next volume exists.
void StoreWriter::SettleFilled(std::unique_ptr<VolumeAppender> filled, const fs::path& folder,
                               std::vector<DayIndexUpdate> updates) {
  if (!filled) return;
  if (!filled->Publish()) return;
  KeepUpdates(folder, std::move(updates));
  ApplyDayIndex(0);
}

bool StoreWriter::WouldFill(uint32_t need) const {
  return appender_.IsOpen() && appender_.Frames() > 0 &&
         uint64_t(appender_.End()) + need > VolumeLimit(disks_[current_.disk], options_);
}

// The filled volume's records are synced and named by its header, the next
// volume's continuing tables too, and only then does the filled volume get
// its seal and the links to them. False when the next volume takes no writes.
bool StoreWriter::FinishClosingLocked() {
  Closing closing = std::move(*closing_);
  closing_.reset();
  const bool filledSynced = !closing.volume || closing.volume->Publish();
  if (filledSynced) {
    KeepUpdates(closing.folder, std::move(closing.updates));
  } else {
    Broken("does not take writes", errno);
  }
  closing.volume.reset();
  const bool written = FlushLocked(true);
  if (filledSynced)
    SealVolume(closing.path, closing.sequence, closing.next,
               written ? closing.links : std::vector<TableLink>{});
  return written;
}

// The same from the flusher: the syncs and the seal run while the lock is
// let go, so that frames keep coming into the next volume meanwhile.
void StoreWriter::FinishClosingUnlocked(std::unique_lock<std::mutex>& guard, uint32_t now) {
  Closing closing = std::move(*closing_);
  closing_.reset();
  finishing_ = true;
  lastSyncTick_ = now;
  // The continuing tables reach the file, to be synced with the rest.
  const bool written = FlushLocked(false);
  VolumeAppender::SyncPoint point = appender_.MarkSync();
  if (!written && point.fd >= 0) {
    ::close(point.fd);
    point.fd = -1;
  }
  guard.unlock();
  const bool filledSynced = !closing.volume || closing.volume->Publish();
  const int error = errno;
  closing.volume.reset();
  const bool synced = point.fd >= 0 && ::fdatasync(point.fd) == 0;
  if (point.fd >= 0) ::close(point.fd);
  guard.lock();
  const bool named = synced && !broken_ && appender_.IsOpen() &&
                     appender_.generation() == point.generation && appender_.PublishSynced(point);
  if (filledSynced) {
    KeepUpdates(closing.folder, std::move(closing.updates));
  } else {
    Broken("does not take writes", error);
  }
  ApplyDayIndexUnlocked(guard, named ? point.end : 0);
  guard.unlock();
  if (filledSynced)
    SealVolume(closing.path, closing.sequence, closing.next,
               named ? closing.links : std::vector<TableLink>{});
  guard.lock();
  finishing_ = false;
  finished_.notify_all();
}

void StoreWriter::KeepUpdates(const fs::path& folder, std::vector<DayIndexUpdate> updates) {
  if (updates.empty()) return;
  auto it = std::find_if(leftover_.begin(), leftover_.end(),
                         [&](const Leftover& l) { return l.folder == folder; });
  if (it == leftover_.end()) it = leftover_.insert(leftover_.end(), {folder, {}});
  it->updates.insert(it->updates.end(), updates.begin(), updates.end());
}

// After a failure, once a second: a drive that was removed or replaced is
// opened again (a fresh disk gets its folder and header), then the next
// volume is started.
bool StoreWriter::Retake() {
  if (closing_) FinishClosingLocked();
  const int d = nextStart_ ? nextStart_->disk : current_.disk;
  if (!DiskStillThere(disks_[d])) {
    std::vector<std::string> notes;
    auto disk = PrepareDisk(disks_[d].drive, options_, notes);
    for (const std::string& note : notes) Notice(note);
    if (!disk) return false;
    appender_.Close();
    // Its open files and the slots still to be written belong to the disk that went.
    dayIndex_.CloseAll();
    updates_.clear();
    updatesFlushed_ = 0;
    std::erase_if(leftover_, [&](const Leftover& l) { return l.folder == disks_[d].folder; });
    const bool empty = disk->info.newest == 0;
    disks_[d] = std::move(*disk);
    if (filled_.valid && filled_.slot.disk == d) filled_ = {};
    carriedKeys_ = {};
    nextStart_ = empty ? Slot{d, 1} : NextSlot(disks_, Slot{d, disks_[d].info.newest});
    RecountDays();
    Notify(StoreEvent::DayCount);
    Notice(DriveName(d) + (empty ? " is back without recordings: its " + std::string(kDataFolder) +
                                       " folder is made again"
                                 : " is back with its recordings"));
  }
  const bool wasBroken = broken_;
  if (!Advance()) return false;
  if (wasBroken)
    Notice(DriveName(current_.disk) + " takes writes again: recording goes on in volume " +
           std::to_string(current_.volume));
  return true;
}

// Once a second: the drive being written must still be the one it was (a
// drive unmounted under the writer keeps taking writes into nothing).
void StoreWriter::CheckDrive(uint32_t now) {
  if (win::TickDiff(now, lastDriveCheckTick_) < 1000) return;
  lastDriveCheckTick_ = now;
  if (broken_ || !appender_.IsOpen() || DiskStillThere(disks_[current_.disk])) return;
  Notice(DriveName(current_.disk) + " is gone (removed or replaced): frames are refused until it is back");
  appender_.Close();
  filled_ = {};
  nextStart_ = current_;
  broken_ = true;
  lastRetryTick_ = now - 1000;
}

void StoreWriter::Broken(const char* what, int error) {
  if (!broken_)
    Notice(DriveName(current_.disk) + " " + what + " (" + std::strerror(error) +
           "): frames are refused until it does");
  broken_ = true;
}

// A delta frame must find its key frame in its own volume: the camera's last
// key frame of the previous volume is stored again, marked out of turn.
bool StoreWriter::CopyCarriedKey(int camera) {
  CarriedKey& carried = carriedKeys_[camera];
  if (carried.offset == 0) return false;
  const std::shared_ptr<const File> volume = std::move(carried.volume);
  const File& file = *volume;
  const uint32_t offset = carried.offset;
  carried = {};
  RecordHead head;
  if (!file.ReadAt(offset, &head, sizeof head) || head.magic != kRecordMagic ||
      head.kind != uint8_t(RecordKind::Frame) || head.length > kMaxFrameData + 2 * kMaxTextLength)
    return false;
  std::vector<uint8_t> record(head.length);
  if (!file.ReadAt(offset, record.data(), record.size()) ||
      !RecordLooksWhole(record.data(), head.length, true))
    return false;
  tagSAVEPARAM key;
  std::memcpy(&key, record.data() + sizeof head, sizeof key);
  uint32_t dataAt = kFrameFixedBytes + ((head.flags & kRecordHasText) ? sizeof(tagTEXT_HEADER) : 0);
  if (dataAt + uint64_t(key.dataLength) > head.length) return false;
  key.keyFrame = 2;
  return appender_.Append(key, record.data() + dataAt, nullptr, nullptr, updates_, true) != 0;
}

int StoreWriter::Save(const tagSAVEPARAM& header, const void* data,
                      const tagTEXT_HEADER* textHeader, const char* text, std::string* path,
                      uint32_t* position) {
  int result = 0;
  bool happened = false;  // events or notices to hand on
  {
    std::unique_lock guard(mutex_);
    if (!open_ || header.camera >= kCameraCount || header.dataLength > kMaxFrameData ||
        !win::IsValidSystemTime(header.time) || (header.dataLength && !data) ||
        (textHeader && (textHeader->textLength > kMaxTextLength ||
                        (textHeader->textLength && !text))))
      return 0;
    const uint32_t need = VolumeAppender::FrameBytes(header, textHeader) + 2 * sizeof(MinuteTable);
    // A volume change waits for the flusher to finish the one before it.
    if (finishing_ && (WouldFill(need) || broken_ || !appender_.IsOpen())) {
      finished_.wait(guard, [this] { return !finishing_; });
      if (!open_) return 0;
    }
    const uint32_t now = win::GetTickCount();
    CheckDrive(now);
    if (broken_ || !appender_.IsOpen()) {
      // A disk that failed is tried again at most once a second.
      if (win::TickDiff(now, lastRetryTick_) < 1000) return 0;
      lastRetryTick_ = now;
      if (!Retake()) return 0;
    }
    if (WouldFill(need) && !Advance()) return 0;
    const int camera = header.camera;
    if (header.audio == 0 && header.keyFrame == 0 && appender_.LastKeyFrame(camera) == 0)
      CopyCarriedKey(camera);
    if (appender_.Buffered() == 0) firstWaitingTick_ = now;
    const uint32_t offset = appender_.Append(header, data, textHeader, text, updates_);
    if (offset != 0) {
      result = 1;
      if (path) *path = currentPath_;
      if (position) *position = offset;
      if (appender_.Buffered() >= options_.flushBytes ||
          win::TickDiff(now, firstWaitingTick_) >= options_.flushIntervalMs ||
          (!options_.flushThread && win::TickDiff(now, lastSyncTick_) >= options_.syncIntervalMs))
        if (!FlushLocked(false)) result = 0;
      WakeFlusherIfLate(now);
    }
    happened = !events_.empty() || !notices_.empty();
  }
  if (happened) FireEvents();
  return result;
}

// Writes the waiting frames; when a sync is due (or publish), makes them
// durable and names them in the header and the day index.
bool StoreWriter::FlushLocked(bool publish) {
  if (!appender_.IsOpen()) return false;
  if (!appender_.Flush()) {
    // The waiting frames are lost, and the day-index slots of their tables;
    // recording goes on in the next volume.
    updates_.resize(std::min(updates_.size(), updatesFlushed_));
    Broken("does not take writes", errno);
    return false;
  }
  updatesFlushed_ = updates_.size();
  const uint32_t now = win::GetTickCount();
  // With the flusher thread the regular syncs are its own (SyncUnlocked).
  if (publish || (!options_.flushThread && win::TickDiff(now, lastSyncTick_) >= options_.syncIntervalMs))
    return PublishLocked(now);
  return true;
}

bool StoreWriter::PublishLocked(uint32_t now) {
  lastSyncTick_ = now;
  if (!appender_.Publish()) {
    Broken("does not take writes", errno);
    return false;
  }
  ApplyDayIndex(UINT64_MAX);
  return true;
}

// The frames flushed so far are synced while the lock is let go (frames keep
// coming into memory meanwhile), then named in the header and day index.
void StoreWriter::SyncUnlocked(std::unique_lock<std::mutex>& guard, uint32_t now) {
  lastSyncTick_ = now;
  const VolumeAppender::SyncPoint point = appender_.MarkSync();
  guard.unlock();
  const bool synced = point.fd >= 0 && ::fdatasync(point.fd) == 0;
  const int error = errno;
  if (point.fd >= 0) ::close(point.fd);
  guard.lock();
  // A volume started meanwhile was published whole by its start.
  if (broken_ || !appender_.IsOpen() || appender_.generation() != point.generation) return;
  if (!synced || !appender_.PublishSynced(point)) {
    Broken("does not take writes", synced ? errno : error);
    return;
  }
  ApplyDayIndexUnlocked(guard, point.end);
}

// Day-index slots of tables below syncedEnd of the current volume (and all
// of earlier volumes) are written; the others wait for their sync.
void StoreWriter::ApplyDayIndex(uint64_t syncedEnd) {
  DayIndexWork work = TakeDayIndexWork(syncedEnd);
  WriteDayIndex(work);
  SettleDayIndexWork(std::move(work));
}

// The same from the flusher: the writes and the sync of the day index run
// while the lock is let go. Meanwhile the flusher counts as finishing, so
// that nothing else uses the day index (a volume change, a retake and an
// explicit flush wait for it).
void StoreWriter::ApplyDayIndexUnlocked(std::unique_lock<std::mutex>& guard, uint64_t syncedEnd) {
  DayIndexWork work = TakeDayIndexWork(syncedEnd);
  const bool wasFinishing = finishing_;
  finishing_ = true;
  guard.unlock();
  WriteDayIndex(work);
  guard.lock();
  SettleDayIndexWork(std::move(work));
  finishing_ = wasFinishing;
  if (!finishing_) finished_.notify_all();
}

StoreWriter::DayIndexWork StoreWriter::TakeDayIndexWork(uint64_t syncedEnd) {
  DayIndexWork work;
  work.folder = disks_[current_.disk].folder;
  work.leftover = std::move(leftover_);
  leftover_.clear();
  std::vector<DayIndexUpdate> waiting;
  size_t waitingOfFlushed = 0;
  for (size_t i = 0; i < updates_.size(); ++i) {
    if (updates_[i].tableOffset < syncedEnd) {
      work.ready.push_back(updates_[i]);
    } else {
      waiting.push_back(updates_[i]);
      if (i < updatesFlushed_) ++waitingOfFlushed;
    }
  }
  updatesFlushed_ = waitingOfFlushed;
  updates_ = std::move(waiting);
  return work;
}

void StoreWriter::WriteDayIndex(DayIndexWork& work) {
  // Slots the day index did not take are tried again at the next sync, the
  // earlier volumes' first: a slot names the first table of its minute.
  for (auto it = work.leftover.begin(); it != work.leftover.end();) {
    if (dayIndex_.Apply(it->folder, it->updates, work.newDays) || it->updates.size() > 100'000)
      it = work.leftover.erase(it);
    else
      ++it;
  }
  work.readyTaken = dayIndex_.Apply(work.folder, work.ready, work.newDays);
  dayIndex_.Sync();
}

void StoreWriter::SettleDayIndexWork(DayIndexWork work) {
  // Nothing adds leftovers while the work is out; the flushed updates stay
  // first, for a failed flush to drop the others.
  leftover_ = std::move(work.leftover);
  if (!work.readyTaken && work.ready.size() <= 100'000) {
    updates_.insert(updates_.begin(), work.ready.begin(), work.ready.end());
    updatesFlushed_ += work.ready.size();
  }
  const size_t before = days_.size();
  days_.insert(work.newDays.begin(), work.newDays.end());
  if (days_.size() != before) Notify(StoreEvent::DayCount);
}

bool StoreWriter::Flush() {
  bool ok;
  {
    std::unique_lock guard(mutex_);
    finished_.wait(guard, [this] { return !finishing_; });
    ok = open_ && !broken_ && FlushLocked(true);
  }
  FireEvents();
  return ok;
}

// A volume about to fill is synced by the flusher, once, off the writer's
// lock: the change to the next one then syncs only what came after, under it.
bool StoreWriter::PresyncDue() const {
  return presyncedGeneration_ != appender_.generation() &&
         uint64_t(appender_.End()) + 2ull * options_.flushBytes >
             VolumeLimit(disks_[current_.disk], options_);
}

std::optional<uint32_t> StoreWriter::FlusherDueIn(uint32_t now) const {
  if (closing_) return 0;
  if (broken_ || !appender_.IsOpen()) return std::nullopt;
  if (PresyncDue()) return 0;
  std::optional<uint32_t> due;
  const auto until = [&](uint32_t since, uint32_t interval) {
    const uint32_t passed = win::TickDiff(now, since);
    const uint32_t left = passed >= interval ? 0 : interval - passed;
    due = due ? std::min(*due, left) : left;
  };
  if (appender_.Buffered() > 0) until(firstWaitingTick_, options_.flushIntervalMs);
  if (appender_.Buffered() > 0 || appender_.Unpublished())
    until(lastSyncTick_, options_.syncIntervalMs);
  return due;
}

void StoreWriter::WakeFlusherIfLate(uint32_t now) {
  if (!flusherAsleep_) return;
  const std::optional<uint32_t> due = FlusherDueIn(now);
  if (due && (!flusherWakesAt_ || int32_t(win::TickDiff(now + *due, *flusherWakesAt_)) < 0)) {
    // Awake from here on: it looks again once it has the lock, and the
    // frames saved until then need not wake it again.
    flusherAsleep_ = false;
    wake_.notify_all();
  }
}

void StoreWriter::FlusherLoop() {
  std::unique_lock guard(mutex_);
  while (!stopFlusher_) {
    const uint32_t now = win::GetTickCount();
    const std::optional<uint32_t> due = FlusherDueIn(now);
    if (!due || *due > 0) {
      // Asleep until the work falls due; a frame that brings work sooner, a
      // volume change and the close wake it before.
      flusherAsleep_ = true;
      flusherWakesAt_ = due ? std::optional<uint32_t>(now + *due) : std::nullopt;
      if (due)
        wake_.wait_for(guard, std::chrono::milliseconds(*due));
      else
        wake_.wait(guard);
      flusherAsleep_ = false;
      continue;
    }
    if (closing_) {
      FinishClosingUnlocked(guard, now);
      guard.unlock();
      FireEvents();
      guard.lock();
      continue;
    }
    const bool nearEnd = PresyncDue();
    const bool syncDue = win::TickDiff(now, lastSyncTick_) >= options_.syncIntervalMs || nearEnd;
    if (nearEnd) presyncedGeneration_ = appender_.generation();
    if (FlushLocked(false) && syncDue) SyncUnlocked(guard, now);
    if (!events_.empty() || !notices_.empty()) {
      guard.unlock();
      FireEvents();
      guard.lock();
    }
  }
}

void StoreWriter::Close() {
  {
    std::lock_guard guard(mutex_);
    stopFlusher_ = true;
  }
  wake_.notify_all();
  if (flusher_.joinable()) flusher_.join();
  std::lock_guard guard(mutex_);
  if (!open_) return;
  if (closing_) FinishClosingLocked();
  if (!broken_) FlushLocked(true);
  appender_.Close();
  dayIndex_.CloseAll();
  open_ = false;
  lock_.Unlock();
  lock_ = win::FileLock();
  locked_ = false;
  events_.clear();
  notices_.clear();
}

bool StoreWriter::IsOpen() const {
  std::lock_guard guard(mutex_);
  return open_;
}

void StoreWriter::SetListener(std::function<void(StoreEvent)> listener) {
  std::lock_guard guard(mutex_);
  listener_ = std::move(listener);
}

void StoreWriter::SetNoticeListener(std::function<void(const std::string&)> listener) {
  std::lock_guard guard(mutex_);
  noticeListener_ = std::move(listener);
}

void StoreWriter::Notify(StoreEvent event) { events_.push_back(event); }

void StoreWriter::Notice(const std::string& text) {
  std::fprintf(stderr, "RecStore: %s\n", text.c_str());
  notices_.push_back(text);
}

void StoreWriter::FireEvents() {
  std::vector<StoreEvent> events;
  std::vector<std::string> notices;
  std::function<void(StoreEvent)> listener;
  std::function<void(const std::string&)> noticeListener;
  {
    std::lock_guard guard(mutex_);
    events.swap(events_);
    notices.swap(notices_);
    listener = listener_;
    noticeListener = noticeListener_;
  }
  if (listener)
    for (StoreEvent e : events) listener(e);
  if (noticeListener)
    for (const std::string& text : notices) noticeListener(text);
}

bool StoreWriter::FirstTime(SYSTEMTIME* out) {
  std::lock_guard guard(mutex_);
  if (!open_ || !out) return false;
  // The oldest volume in use over all disks holds the first frame.
  std::optional<tagM4DATAHEADER> oldest;
  for (const Disk& disk : disks_) {
    if (disk.info.oldest == 0) continue;
    auto header = ReadVolumeHeader(VolumePath(disk.folder, disk.info.oldest));
    if (header && header->sequence != 0 && !IsZeroTime(header->firstFrame) &&
        (!oldest || header->sequence < oldest->sequence))
      oldest = header;
  }
  if (!oldest) {
    if (IsZeroTime(appender_.header().firstFrame)) return false;
    *out = appender_.header().firstFrame;
    return true;
  }
  *out = oldest->firstFrame;
  return true;
}

bool StoreWriter::LastTime(SYSTEMTIME* out) {
  std::lock_guard guard(mutex_);
  if (!open_ || !out) return false;
  if (!IsZeroTime(appender_.header().lastFrame)) {
    *out = appender_.header().lastFrame;
    return true;
  }
  const VolumeLink& previous = appender_.header().previous;
  if (previous.sequence == 0) return false;
  for (const Disk& disk : disks_) {
    auto header = ReadVolumeHeader(VolumePath(disk.folder, previous.volume));
    if (header && header->sequence == previous.sequence && !IsZeroTime(header->lastFrame)) {
      *out = header->lastFrame;
      return true;
    }
  }
  return false;
}

bool StoreWriter::CurrentVolumeDrive(char* drive, int* index, int* count) {
  std::lock_guard guard(mutex_);
  if (!open_ || disks_.empty()) return false;
  const Disk& disk = disks_[current_.disk];
  if (drive) *drive = disk.drive;
  if (index) *index = int(current_.volume) - 1;
  if (count) *count = int(disk.info.slots) - 1;
  return true;
}

bool StoreWriter::VolumeNumbers(int* count, int* current) {
  std::lock_guard guard(mutex_);
  if (!open_) return false;
  int total = 0, place = 0;
  for (int i = 0; i < int(disks_.size()); ++i) {
    if (i == current_.disk) place = total + int(current_.volume) - 1;
    total += int(disks_[i].info.slots) - 1;
  }
  if (count) *count = total;
  if (current) *current = place;
  return true;
}

int StoreWriter::DayCount() {
  std::lock_guard guard(mutex_);
  return int(days_.size());
}

}  // namespace recstore
