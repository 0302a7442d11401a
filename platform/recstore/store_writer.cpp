#include "platform/recstore/store_writer.h"

#include <algorithm>
#include <cstring>

#include "platform/recstore/time_util.h"
#include "platform/win/paths.h"
#include "platform/win/systime.h"

namespace recstore {
namespace {

fs::path WriterLockFile() { return win::RunDirectory() / "RecStore.writer.lock"; }

}  // namespace

StoreWriter::StoreWriter(StoreOptions options) : options_(std::move(options)) {}

StoreWriter::~StoreWriter() { Close(); }

bool StoreWriter::LockWriter(bool wait) {
  if (locked_) return true;
  lock_ = win::FileLock(WriterLockFile());
  locked_ = lock_.Lock(win::FileLock::Mode::Exclusive, wait ? 200 : 0);
  return locked_;
}

int StoreWriter::Check() {
  std::lock_guard guard(mutex_);
  if (open_) return 0;
  if (!LockWriter(false)) {
    // Another process records: look, touch nothing.
    File list = File::OpenRead(DiskListFile());
    tagDBINFOHEADER header{};
    return list.ReadAt(0, &header, sizeof header) && header.diskCount > 0 ? 0 : 2;
  }
  std::vector<Disk> disks = PrepareDisks(options_);
  int result = 0;
  if (disks.empty()) {
    result = 2;
  } else if (!WriteDiskList(disks, 0)) {
    result = 3;
  } else {
    // Repair the newest volume of each disk now, so readers find whole records.
    for (const Disk& disk : disks) {
      if (disk.info.newest == 0) continue;
      VolumeAppender repair;
      std::vector<DayIndexUpdate> updates;
      if (repair.Recover(VolumePath(disk.folder, disk.info.newest), updates)) {
        std::vector<uint32_t> ignored;
        dayIndex_.Apply(disk.folder, updates, ignored);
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
  disks_ = PrepareDisks(options_);
  if (disks_.empty()) return false;
  // The newest volume over all disks; a volume started but not yet entered
  // in its disk header (a crash in between) is found behind it.
  std::optional<Slot> newest;
  sequence_ = 0;
  for (int i = 0; i < int(disks_.size()); ++i) {
    if (disks_[i].info.newest == 0) continue;
    auto header = ReadVolumeHeader(VolumePath(disks_[i].folder, disks_[i].info.newest));
    if (header && header->sequence > sequence_) {
      sequence_ = header->sequence;
      newest = Slot{i, disks_[i].info.newest};
    }
  }
  if (newest) {
    Slot after = NextSlot(disks_, *newest);
    auto header = ReadVolumeHeader(VolumePath(disks_[after.disk].folder, after.volume));
    if (header && header->sequence > sequence_) {
      sequence_ = header->sequence;
      newest = after;
      Disk& disk = disks_[after.disk];
      disk.info.newest = after.volume;
      if (disk.info.oldest == 0) disk.info.oldest = after.volume;
      WriteDiskHeader(disk);
    }
  }
  RecountDays();
  if (!newest) {
    if (!StartVolume(Slot{0, 1}, VolumeLink{})) return false;
  } else {
    current_ = *newest;
    const fs::path path = VolumePath(disks_[current_.disk].folder, current_.volume);
    std::vector<DayIndexUpdate> updates;
    bool recovered = appender_.Recover(path, updates);
    if (recovered) {
      std::vector<uint32_t> newDays;
      dayIndex_.Apply(disks_[current_.disk].folder, updates, newDays);
      days_.insert(newDays.begin(), newDays.end());
      currentPath_ = win::ToWindowsPath(path);
    }
    if (recovered) SealPrevious();
    if (!recovered || appender_.End() >= options_.volumeBytes) {
      if (!Advance()) return false;
    }
  }
  WriteDiskList(disks_, uint32_t(current_.disk));
  Notify(StoreEvent::Volume);
  Notify(StoreEvent::DayCount);
  return true;
}

// A crash right after the next volume was started leaves the one before it
// unfinished: it is finished now, so that walks go on into the current one.
void StoreWriter::SealPrevious() {
  const VolumeLink& previous = appender_.header().previous;
  if (previous.sequence == 0) return;
  for (const Disk& disk : disks_) {
    if (disk.drive != previous.drive) continue;
    const fs::path path = VolumePath(disk.folder, previous.volume);
    auto header = ReadVolumeHeader(path);
    if (!header || header->sequence != previous.sequence || (header->flags & kVolumeSealed)) return;
    header->flags |= kVolumeSealed;
    header->next = VolumeLink{appender_.drive(), {}, appender_.volume(), appender_.sequence()};
    File file = File::OpenWrite(path);
    file.WriteAt(0, &*header, sizeof *header);
    return;
  }
}

void StoreWriter::RecountDays() {
  days_.clear();
  for (const Disk& disk : disks_)
    for (uint32_t day : ListDayIndexes(disk.folder)) days_.insert(day);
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
    dayIndex_.ClearVolume(disk.folder, slot.volume, from, to, emptied);
    if (!emptied.empty()) RecountDays();
  }
  if (!appender_.Create(path, disk.drive, slot.volume, sequence_ + 1, previous)) return false;
  ++sequence_;
  if (disk.info.oldest == 0) {
    disk.info.oldest = slot.volume;
  } else if (disk.info.oldest == slot.volume && disk.info.newest != slot.volume) {
    disk.info.oldest = NextVolumeOnDisk(disk, slot.volume);
  }
  disk.info.newest = slot.volume;
  WriteDiskHeader(disk);
  current_ = slot;
  currentPath_ = win::ToWindowsPath(path);
  WriteDiskList(disks_, uint32_t(slot.disk));
  if (days_.size() != daysBefore) Notify(StoreEvent::DayCount);
  return true;
}

bool StoreWriter::Advance() {
  if (appender_.IsOpen()) FlushLocked();
  updates_.clear();  // they name the old volume's disk, which may not be the next one's
  const bool hadVolume = appender_.IsOpen();
  const fs::path oldPath = appender_.path();
  const VolumeLink previous =
      hadVolume ? VolumeLink{appender_.drive(), {}, appender_.volume(), appender_.sequence()}
                : VolumeLink{};
  auto tables = hadVolume ? appender_.OpenTables() : std::vector<std::pair<int, CarriedTable>>{};
  for (int c = 0; c < kCameraCount; ++c)
    carriedKeys_[c] = hadVolume && appender_.LastKeyFrame(c) != 0
                          ? CarriedKey{oldPath, appender_.LastKeyFrame(c)}
                          : CarriedKey{};

  VolumeAppender old = std::move(appender_);
  appender_ = VolumeAppender();
  const Slot next = hadVolume ? NextSlot(disks_, current_) : current_;
  if (!StartVolume(next, previous)) {
    appender_.Close();
    broken_ = true;
    return false;
  }
  if (hadVolume) {
    old.Seal(VolumeLink{appender_.drive(), {}, appender_.volume(), appender_.sequence()});
    old.Close();
    appender_.CarryTables(oldPath, std::move(tables));
  }
  broken_ = false;
  Notify(StoreEvent::Volume);
  return true;
}

// A delta frame must find its key frame in its own volume: the camera's last
// key frame of the previous volume is stored again, marked out of turn.
bool StoreWriter::CopyCarriedKey(int camera) {
  CarriedKey& carried = carriedKeys_[camera];
  if (carried.offset == 0) return false;
  File file = File::OpenRead(carried.path);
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
  return appender_.Append(key, record.data() + dataAt, nullptr, nullptr, updates_) != 0;
}

int StoreWriter::Save(const tagSAVEPARAM& header, const void* data,
                      const tagTEXT_HEADER* textHeader, const char* text, std::string* path,
                      uint32_t* position) {
  int result = 0;
  {
    std::lock_guard guard(mutex_);
    if (!open_ || header.camera >= kCameraCount || header.dataLength > kMaxFrameData ||
        !win::IsValidSystemTime(header.time) || (header.dataLength && !data) ||
        (textHeader && (textHeader->textLength > kMaxTextLength ||
                        (textHeader->textLength && !text))))
      return 0;
    const uint32_t now = win::GetTickCount();
    if (broken_ || !appender_.IsOpen()) {
      // A disk that failed is tried again at most once a second.
      if (win::TickDiff(now, lastRetryTick_) < 1000) return 0;
      lastRetryTick_ = now;
      if (!Advance()) return 0;
    }
    const uint32_t need = VolumeAppender::FrameBytes(header, textHeader) + 2 * sizeof(MinuteTable);
    if (appender_.Frames() > 0 && uint64_t(appender_.End()) + need > options_.volumeBytes &&
        !Advance())
      return 0;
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
          win::TickDiff(now, firstWaitingTick_) >= options_.flushIntervalMs)
        if (!FlushLocked()) result = 0;
    }
  }
  FireEvents();
  return result;
}

bool StoreWriter::FlushLocked() {
  if (!appender_.IsOpen()) return false;
  if (!appender_.Flush()) {
    // The waiting frames are lost; recording goes on in the next volume.
    updates_.clear();
    broken_ = true;
    return false;
  }
  std::vector<uint32_t> newDays;
  // Slots the day index did not take are tried again at the next flush.
  if (dayIndex_.Apply(disks_[current_.disk].folder, updates_, newDays) || updates_.size() > 100'000)
    updates_.clear();
  size_t before = days_.size();
  days_.insert(newDays.begin(), newDays.end());
  if (days_.size() != before) Notify(StoreEvent::DayCount);
  return true;
}

bool StoreWriter::Flush() {
  bool ok;
  {
    std::lock_guard guard(mutex_);
    ok = open_ && FlushLocked();
  }
  FireEvents();
  return ok;
}

void StoreWriter::FlusherLoop() {
  std::unique_lock guard(mutex_);
  while (!stopFlusher_) {
    wake_.wait_for(guard, std::chrono::milliseconds(std::max<uint32_t>(options_.flushIntervalMs / 4, 10)));
    if (stopFlusher_) break;
    if (appender_.IsOpen() && appender_.Buffered() > 0 &&
        win::TickDiff(win::GetTickCount(), firstWaitingTick_) >= options_.flushIntervalMs) {
      FlushLocked();
      if (!events_.empty()) {
        guard.unlock();
        FireEvents();
        guard.lock();
      }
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
  FlushLocked();
  appender_.Close();
  dayIndex_.CloseAll();
  open_ = false;
  lock_.Unlock();
  lock_ = win::FileLock();
  locked_ = false;
  events_.clear();
}

bool StoreWriter::IsOpen() const {
  std::lock_guard guard(mutex_);
  return open_;
}

void StoreWriter::SetListener(std::function<void(StoreEvent)> listener) {
  std::lock_guard guard(mutex_);
  listener_ = std::move(listener);
}

void StoreWriter::Notify(StoreEvent event) { events_.push_back(event); }

void StoreWriter::FireEvents() {
  std::vector<StoreEvent> events;
  std::function<void(StoreEvent)> listener;
  {
    std::lock_guard guard(mutex_);
    events.swap(events_);
    listener = listener_;
  }
  if (listener)
    for (StoreEvent e : events) listener(e);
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
