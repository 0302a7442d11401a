/*
 * Finds and replays recorded frames from the volume files of one or more disk folders, while a
 * writer may still be adding to them. Open gathers the disks; a seek then goes from day-index slot
 * to minute table to frame record, and the move calls walk on from there along the links between
 * records and between volumes. Place, followed camera, sound choice and cached key frame are
 * shared state, so Open must come first, and a successful seek before moves or reads of the
 * current frame. Volumes are reached through a small cache and recognised by their sequence
 * number, because a slot can be recorded again.
 */
#include "platform/recstore/store_reader.h"

#include <algorithm>
#include <cstring>
#include <sys/stat.h>

#include <system_error>

#include "platform/recstore/day_index.h"
#include "platform/recstore/missing_drives.h"
#include "platform/recstore/time_util.h"
#include "platform/win/paths.h"
#include "platform/win/text_case.h"

namespace recstore {
namespace {

// Volumes kept open: a day of 16 cameras spans a few dozen volumes, and a
// seek into one not open costs an open and a header read more.
constexpr size_t kCachedVolumes = 64;
// Bounds how many volumes one minute is followed through, so links that form a loop cannot hold a
// seek forever.
constexpr int kMaxChainHops = 64;
// Enough for the head, the frame parameters and the text header in one read, so a frame's checks
// need no second trip to the file.
constexpr uint32_t kRecordPeek = sizeof(RecordHead) + sizeof(tagSAVEPARAM) + sizeof(tagTEXT_HEADER);

// A folder counts as a disk only when its info file holds a whole tagDISKINFO with the right
// marker. The drive letter is written only on success and may be left out with null.
bool ValidDiskHeader(const fs::path& folder, char* drive) {
  tagDISKINFO info{};
  File file = File::OpenRead(folder / kDiskInfoName);
  if (!file.ReadAt(0, &info, sizeof info) || info.marker != kRecordMarker) return false;
  if (drive) *drive = info.drive;
  return true;
}

// Cuts text that does not fit and ends it with a zero in either case: a capacity of 4 takes at
// most 3 characters.
void CopyBounded(char* out, size_t capacity, const std::string& text) {
  if (!out || capacity == 0) return;
  size_t n = std::min(text.size(), capacity - 1);
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

}  // namespace

// Takes over a newer header so that records committed since the last read become reachable. The
// header is accepted only when the committed end and its complement agree, which a read that
// catches a half-written update does not give; hence the three tries. On failure the old header
// stays in place.
bool StoreReader::Volume::Refresh() {
  tagM4DATAHEADER fresh{};
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (!file.ReadAt(0, &fresh, sizeof fresh)) return false;
    if (fresh.marker == kFileMarker && fresh.magic == kVolumeMagic &&
        fresh.committedCheck == ~fresh.committedEnd) {
      // A volume that was started again holds other recordings now: this
      // handle no longer reads it.
      if (header.sequence != 0 && fresh.sequence != header.sequence) {
        // The flag makes OpenVolume drop this handle from the cache and open the slot afresh.
        stale = true;
        return false;
      }
      header = fresh;
      return true;
    }
  }
  // No consistent header in three tries: callers treat this as nothing new to read, not as the end
  // of the volume's life.
  return false;
}

// The replaced file keeps no name: the slot's name leads to the new one.
bool StoreReader::Volume::Replaced() const {
  // An open descriptor outlives its directory entry, so a link count of 0 shows that the name was
  // removed or now belongs to another file. A failing fstat counts as replaced too, which costs
  // only a reopening.
  struct stat st;
  return ::fstat(file.fd(), &st) != 0 || st.st_nlink == 0;
}

// Accepts four forms: nothing (the default disk list), a list file, a folder that is itself a disk
// folder, or a parent whose data folder is one. Whatever was open before is closed first, even if
// the new path leads nowhere.
bool StoreReader::Open(const char* path) {
  Close();
  fs::path list;
  if (!path || !*path) {
    list = DiskListFile();
  } else {
    fs::path native = win::ToNativePath(path);
    std::error_code ec;
    if (fs::is_regular_file(native, ec)) {
      list = native;
    } else if (ValidDiskHeader(native, nullptr)) {
      char drive = 0;
      ValidDiskHeader(native, &drive);
      disks_.push_back({native, drive});
    } else if (ValidDiskHeader(native / kDataFolder, nullptr)) {
      char drive = 0;
      ValidDiskHeader(native / kDataFolder, &drive);
      disks_.push_back({native / kDataFolder, drive});
    }
  }
  if (!list.empty()) {
    File file = File::OpenRead(list);
    tagDBINFOHEADER header{};
    if (file.ReadAt(0, &header, sizeof header)) {
      // The count comes from the file, so it is capped before it drives the loop; a list shorter
      // than its count ends the loop at the first entry that cannot be read whole.
      uint32_t count = std::min<uint32_t>(header.diskCount, kMaxListedDisks);
      for (uint32_t i = 0; i < count; ++i) {
        tagDISKINFO info{};
        if (!file.ReadAt(sizeof header + i * sizeof info, &info, sizeof info)) break;
        // The drive's folder is derived from this letter, so entries without one are passed over.
        if (!std::isalpha(static_cast<unsigned char>(info.drive))) continue;
        fs::path folder = DriveDataFolder(info.drive);
        if (ValidDiskHeader(folder, nullptr)) {
          disks_.push_back({folder, info.drive});
        } else {
          // An absent disk is noted and reported but does not stop the others from being opened.
          missing_.push_back(info.drive);
          ReportMissingDrive(info.drive);
        }
      }
    }
  }
  return IsOpen();
}

// Emptying current_ and key_ matters as much as emptying the cache: each record shares ownership
// of its volume and would otherwise keep that file open. The camera and sound choices go back to
// all cameras without sound.
void StoreReader::Close() {
  disks_.clear();
  missing_.clear();
  cache_.clear();
  positioned_ = false;
  keyValid_ = false;
  current_ = {};
  key_ = {};
  loadedDay_ = 0;
  days_.clear();
  camera_ = kAllCameras;
  sound_ = false;
}

bool StoreReader::Directory(int disk, std::string* out) const {
  if (disk < 0 || disk >= int(disks_.size()) || !out) return false;
  *out = win::ToWindowsPath(disks_[disk].folder);
  return true;
}

// A disk of -1 searches all disks. A day counts only if its first index entry can be read, so an
// unreadable index is passed over for the next day.
bool StoreReader::FirstDay(SYSTEMTIME* out, int disk) const {
  if (!IsOpen() || !out || disk >= int(disks_.size()) || disk < -1) return false;
  uint32_t best = 0;
  for (int i = 0; i < int(disks_.size()); ++i) {
    if (disk != -1 && i != disk) continue;
    for (uint32_t day : ListDayIndexes(disks_[i].folder)) {
      // Relies on ListDayIndexes giving days in ascending order: once a day is no earlier than the
      // best so far, nothing later in this disk's list can improve it.
      if (best != 0 && day >= best) break;
      tagDAYINDEXENTRY probe;
      if (ReadDayEntries(disks_[i].folder, day, 0, 1, &probe)) {
        best = day;
        break;
      }
    }
  }
  if (best == 0) return false;
  *out = DayFromKey(best);
  return true;
}

// Marks the days for which some disk has a readable index; it does not look at whether slots in it
// are used. With bad arguments the array is left untouched.
int StoreReader::MonthInfo(int year, int month, uint8_t* days31) const {
  if (!IsOpen() || !days31 || month < 1 || month > 12) return 0;
  std::memset(days31, 0, 31);
  int found = 0;
  for (const Disk& disk : disks_) {
    for (uint32_t day : ListDayIndexes(disk.folder)) {
      // Day keys are decimal yyyymmdd: 20240317 gives year 2024, month 3 and day 17, which sets
      // days31[16].
      if (int(day / 10000) != year || int(day / 100 % 100) != month) continue;
      tagDAYINDEXENTRY probe;
      if (!ReadDayEntries(disk.folder, day, 0, 1, &probe)) continue;
      int d = int(day % 100);
      if (d >= 1 && d <= 31) {
        days31[d - 1] = 1;
        found = 1;
      }
    }
  }
  return found;
}

// Condenses a day to one value per camera and hour, the highest minute value found on any disk. It
// also chooses the day that MinuteInfo reads afterwards, so it has to be called before that one.
int StoreReader::DateInfo(int year, int month, int day, uint8_t* map768, int layout) {
  SYSTEMTIME date{};
  date.wYear = uint16_t(year);
  date.wMonth = uint16_t(month);
  date.wDay = uint16_t(day);
  // The year is checked as an int because the SYSTEMTIME field has 16 bits: 67560 would wrap to
  // 2024 there and pass as a valid date.
  if (!IsOpen() || !map768 || year < 1601 || year > 30827 || !win::IsValidSystemTime(date))
    return 0;
  const uint32_t dayKey = uint32_t(year) * 10000 + uint32_t(month) * 100 + uint32_t(day);
  uint8_t cells[kCameraCount][24] = {};
  bool any = false;
  std::vector<tagDAYINDEXENTRY> table(kDayIndexEntries);
  for (const Disk& disk : disks_) {
    if (!ReadDayEntries(disk.folder, dayKey, 0, kDayIndexEntries, table.data())) continue;
    for (int c = 0; c < kCameraCount; ++c)
      for (int h = 0; h < 24; ++h)
        for (int m = 0; m < 60; ++m) {
          const tagDAYINDEXENTRY& e = table[DayIndexEntry(c, h, m)];
          // Volume 0 is never recorded into, so a slot that names it leads to no frames.
          if (e.used == 0 || e.volume == 0) continue;
          // The clamp keeps a used minute visible and the value within two digits: 0 becomes 1 and
          // 250 becomes 99.
          uint8_t value = uint8_t(std::clamp<uint32_t>(e.value, 1, 99));
          cells[c][h] = std::max(cells[c][h], value);
          any = true;
        }
  }
  // Set even when the day turned out empty, so that MinuteInfo answers for the day last asked
  // about and not for an earlier one.
  loadedDay_ = dayKey;
  for (int c = 0; c < kCameraCount; ++c)
    for (int h = 0; h < 24; ++h) {
      // The hour-major layout writes only cells with recordings and leaves the others as the
      // caller had them, while the camera-major layout writes every cell. Camera 2 at hour 5 lands
      // at 5 * kCameraCount + 2 in the first and at 2 * 24 + 5 = 53 in the second.
      if (layout == kDayMapHourMajor) {
        if (cells[c][h]) map768[h * kCameraCount + c] = cells[c][h];
      } else {
        map768[c * 24 + h] = cells[c][h];
      }
    }
  return any ? 1 : 0;
}

// Reads the slots of one camera hour from the day that DateInfo chose, and returns 0 if there was
// none. Disks are merged by the higher value, with the same clamp as in DateInfo, so both views
// agree.
int StoreReader::MinuteInfo(int hour, int camera, uint8_t* minutes60) const {
  if (!IsOpen() || !minutes60 || loadedDay_ == 0 || hour < 0 || hour > 23 || camera < 0 ||
      camera >= kCameraCount)
    return 0;
  std::memset(minutes60, 0, 60);
  bool any = false;
  tagDAYINDEXENTRY entries[kSlotsPerHour];
  for (const Disk& disk : disks_) {
    if (!ReadDayEntries(disk.folder, loadedDay_, DayIndexEntry(camera, hour, 0), kSlotsPerHour,
                        entries))
      continue;
    for (int m = 0; m < 60; ++m) {
      if (entries[m].used == 0 || entries[m].volume == 0) continue;
      minutes60[m] = std::max<uint8_t>(minutes60[m], uint8_t(std::clamp<uint32_t>(entries[m].value, 1, 99)));
      any = true;
    }
  }
  return any ? 1 : 0;
}

// Gives a handle to a volume whose header has been checked, or null. A sequence of 0 asks for
// whatever the slot holds now; any other value must match, so that a link into a reused slot fails
// instead of leading to foreign recordings. The cache is kept with the latest used volume in
// front.
StoreReader::VolumePtr StoreReader::OpenVolume(int disk, uint32_t number, uint32_t sequence) {
  if (disk < 0 || disk >= int(disks_.size()) || number == 0) return nullptr;
  for (size_t i = 0; i < cache_.size(); ++i) {
    VolumePtr v = cache_[i];
    if (v->disk != disk || v->number != number) continue;
    // A caller that names the recording it wants is answered by the
    // sequence; one that names only the slot (a day index, a saved place)
    // gets the file the slot holds now, which the ring may have replaced.
    const bool other = sequence != 0 ? v->header.sequence != sequence : v->Replaced();
    if (v->stale || other) {
      // The erased handle may still be shared by a record such as current_, which can go on
      // reading through it; only new look-ups get the newly opened file.
      cache_.erase(cache_.begin() + long(i));
      break;
    }
    // Moves the hit to the front and keeps the order of the rest: with i = 2, a b c d becomes c a
    // b d.
    std::rotate(cache_.begin(), cache_.begin() + long(i), cache_.begin() + long(i) + 1);
    return v;
  }
  auto v = std::make_shared<Volume>();
  v->disk = disk;
  v->number = number;
  v->file = File::OpenRead(VolumePath(disks_[disk].folder, number));
  // Sequence 0 means no recording, and it doubles as the "any" value of the parameter, so a volume
  // carrying it must not get into the cache.
  if (!v->file.IsOpen() || !v->Refresh() || v->header.version != kVolumeLayoutVersion ||
      v->header.sequence == 0)
    return nullptr;
  if (sequence != 0 && v->header.sequence != sequence) return nullptr;
  cache_.insert(cache_.begin(), v);
  // Drops the least recently used volume; its file closes once no record holds it any more.
  if (cache_.size() > kCachedVolumes) cache_.pop_back();
  return v;
}

// A linked volume: looked for on the disk of the link's drive, then on the
// disk it was linked from (backup folders hold volumes of several drives),
// then on every disk.
StoreReader::VolumePtr StoreReader::FindVolume(char drive, int nearDisk, uint32_t number,
                                               uint32_t sequence) {
  // Disks may appear more than once in this list. That is harmless, since the first match returns
  // and a repeat only retries a disk that had failed.
  std::vector<int> order;
  for (int i = 0; i < int(disks_.size()); ++i)
    if (disks_[i].drive == drive) order.push_back(i);
  order.push_back(nearDisk);
  for (int i = 0; i < int(disks_.size()); ++i) order.push_back(i);
  for (int i : order)
    if (VolumePtr v = OpenVolume(i, number, sequence)) return v;
  return nullptr;
}

// Follows the header's link first and falls back to a scan by sequence. From sequence 7 with 3, 5,
// 9 and 12 present, forward gives 9 and backward gives 5; null means there is no volume on that
// side.
StoreReader::VolumePtr StoreReader::NeighbourVolume(const Volume& from, bool forward) {
  const VolumeLink& link = forward ? from.header.next : from.header.previous;
  if (link.sequence != 0)
    if (VolumePtr v = FindVolume(link.drive, from.disk, link.volume, link.sequence)) return v;
  // The linked volume is gone (a backup folder holds only some volumes):
  // take the nearest sequence that is there.
  VolumePtr best;
  const uint32_t seq = from.header.sequence;
  for (int d = 0; d < int(disks_.size()); ++d) {
    std::error_code ec;
    for (const auto& item : fs::directory_iterator(disks_[d].folder, ec)) {
      std::string name = item.path().filename().string();
      // Volume names are M4DATA, five characters and .DAT, 6 + 5 + 4 = 15 in all; other files in
      // the folder are skipped before anything is opened.
      if (name.size() != 15 || name.compare(0, 6, "M4DATA") != 0 || !win::EqualNoCase(name.substr(11), ".DAT"))
        continue;
      auto number = VolumeNumberFromPath(name);
      if (!number || *number == 0) continue;
      // The scan opens through the cache and can push out volumes in use until now; best holds its
      // own reference, so the candidate survives that.
      VolumePtr v = OpenVolume(d, *number);
      if (!v) continue;
      uint32_t s = v->header.sequence;
      if (forward ? s > seq && (!best || s < best->header.sequence)
                  : s < seq && (!best || s > best->header.sequence))
        best = v;
    }
  }
  return best;
}

// The gate for following record offsets: place, alignment, magic, camera, sequence tag and lengths
// must all fit before a record is accepted. Parts of out may already be overwritten when it
// returns false, so pass a scratch record if the old one is still needed.
bool StoreReader::ReadRecord(const VolumePtr& volume, uint32_t offset, Record& out) {
  if (!volume || offset < kFirstRecordOffset || offset % kRecordAlign != 0) return false;
  // The header is read again only when the offset lies past the known end. A walk through old
  // records thus costs no extra reads, while one at the live end notices new commits.
  if (uint64_t(offset) + sizeof(RecordHead) > volume->header.committedEnd && !volume->Refresh())
    return false;
  const uint32_t end = volume->header.committedEnd;
  if (uint64_t(offset) + sizeof(RecordHead) > end) return false;
  uint8_t peek[kRecordPeek];
  long got = volume->file.ReadSome(offset, peek, std::min<uint64_t>(sizeof peek, end - offset));
  if (got < long(sizeof(RecordHead))) return false;
  std::memcpy(&out.head, peek, sizeof out.head);
  const RecordHead& h = out.head;
  // The tag is the low byte of the volume's sequence (300 gives 44), which exposes bytes left from
  // an earlier recording in the same slot. The whole record must also lie before the committed
  // end, since what follows is not yet settled.
  if (h.magic != kRecordMagic || h.length % kRecordAlign != 0 || uint64_t(offset) + h.length > end ||
      h.camera >= kCameraCount || h.sequenceTag != uint8_t(volume->header.sequence))
    return false;
  if (h.kind == uint8_t(RecordKind::Frame)) {
    if (h.length < kFrameFixedBytes || got < long(kFrameFixedBytes)) return false;
    std::memcpy(&out.frame, peek + sizeof h, sizeof out.frame);
    // Summed in 64 bits so that a damaged data or text length cannot wrap around and seem to fit.
    uint64_t need = kFrameFixedBytes + uint64_t(out.frame.dataLength);
    out.text = {};
    if (h.flags & kRecordHasText) {
      if (got < long(kRecordPeek)) return false;
      std::memcpy(&out.text, peek + kFrameFixedBytes, sizeof out.text);
      need += sizeof(tagTEXT_HEADER) + uint64_t(out.text.textLength);
    }
    // The record may be longer than its contents, as lengths are rounded to the alignment, but
    // never shorter.
    if (need > h.length || out.frame.camera != h.camera) return false;
  } else if (h.kind == uint8_t(RecordKind::MinuteTable)) {
    // With this exact size here and the minimum for frames, an accepted record never has length 0,
    // so walks that add the length always advance.
    if (h.length != sizeof(MinuteTable)) return false;
  } else {
    return false;
  }
  out.volume = volume;
  out.offset = offset;
  return true;
}

// Camera and key flag are checked because a key frame offset by itself does not prove what is
// stored there.
bool StoreReader::IsKeyOf(const Record& key, const Record& frame) {
  return key.IsFrame() && key.head.camera == frame.head.camera && key.frame.keyFrame != 0;
}

// Decides which records a move may stop on: minute tables never, sound only when it was asked for,
// and other cameras only when all are followed.
bool StoreReader::Matches(const Record& r) const {
  if (!r.IsFrame()) return false;
  if (camera_ != kAllCameras && r.head.camera != camera_) return false;
  return r.frame.audio == 0 || sound_;
}

// One record on in the walk's order: the camera's own chain when one camera
// is followed, every record otherwise; across volumes in recording order.
bool StoreReader::StepForward(Record& r) {
  // A scratch record, so that r still names the old place when a step fails and the step can be
  // tried again later.
  Record next;
  if (camera_ != kAllCameras) {
    uint32_t link = 0;
    // Read from the file and not from r, because the writer fills in this link only after a later
    // record of the camera exists, possibly after r was read.
    r.volume->file.ReadAt(r.offset + offsetof(RecordHead, nextSameCamera), &link, 4);
    // The link is believed only if the record it leads to points back to r; otherwise the step
    // goes on as if there were no link.
    if (link != 0 && ReadRecord(r.volume, link, next) && next.head.camera == r.head.camera &&
        next.head.previousSameCamera == r.offset) {
      r = next;
      return true;
    }
    // Only a sealed volume has a successor worth looking for. In one still being written this is
    // merely the live end, and the same step may succeed once more frames are committed.
    if (!r.volume->Refresh() || !(r.volume->header.flags & kVolumeSealed)) return false;
    VolumePtr v = NeighbourVolume(*r.volume, true);
    return v && FirstOfCameraIn(v, camera_, r);
  }
  // Records lie end to end, so the next one starts where this one's length ends; its back link
  // confirms it.
  uint32_t at = r.offset + r.head.length;
  if (ReadRecord(r.volume, at, next) && next.head.previous == r.offset) {
    r = next;
    return true;
  }
  if (!r.volume->Refresh() || !(r.volume->header.flags & kVolumeSealed)) return false;
  VolumePtr v = NeighbourVolume(*r.volume, true);
  if (!v || !ReadRecord(v, kFirstRecordOffset, next)) return false;
  r = next;
  return true;
}

// Back links are taken from the record in memory. A link of 0 marks the first record of the
// volume, or of the camera in it, and sends the step to the end of the preceding volume. As in
// StepForward, r changes only on success.
bool StoreReader::StepBackward(Record& r) {
  Record prev;
  const uint32_t link = camera_ != kAllCameras ? r.head.previousSameCamera : r.head.previous;
  if (link != 0) {
    if (!ReadRecord(r.volume, link, prev)) return false;
    if (camera_ != kAllCameras && prev.head.camera != r.head.camera) return false;
    r = prev;
    return true;
  }
  VolumePtr v = NeighbourVolume(*r.volume, false);
  if (!v) return false;
  if (camera_ != kAllCameras) return LastOfCameraIn(v, camera_, r);
  if (!ReadRecord(v, v->header.lastRecord, prev)) return false;
  r = prev;
  return true;
}

// Scans from the start by record length until the camera turns up. The result may be a minute
// table or sound; the move calls step on from there until Matches agrees.
bool StoreReader::FirstOfCameraIn(const VolumePtr& volume, int camera, Record& out) {
  Record r;
  uint32_t at = kFirstRecordOffset;
  while (ReadRecord(volume, at, r)) {
    if (r.head.camera == camera) {
      out = r;
      return true;
    }
    at += r.head.length;
  }
  return false;
}

// Goes back from the last record named by the header along the links over all cameras; 0 ends the
// chain, and is also what skips the loop when no last record is named.
bool StoreReader::LastOfCameraIn(const VolumePtr& volume, int camera, Record& out) {
  Record r;
  uint32_t at = volume->header.lastRecord;
  while (at != 0 && ReadRecord(volume, at, r)) {
    if (r.head.camera == camera) {
      out = r;
      return true;
    }
    at = r.head.previous;
  }
  return false;
}

// Steps on a copy until a wanted frame comes up. At the end, current_ stays on the last frame
// delivered, so a caller following a live recording can simply call again. The step limit bounds a
// walk through records that never match.
int StoreReader::MoveNext() {
  if (!positioned_) return kMoveFailed;
  Record r = current_;
  for (long steps = 0; steps < 10'000'000; ++steps) {
    if (!StepForward(r)) return kMoveEnd;
    if (Matches(r)) {
      // The cached key belongs to the old frame, so moving has to invalidate it; KeyHeader looks
      // it up again on demand.
      current_ = r;
      keyValid_ = false;
      return kMoved;
    }
  }
  return kMoveEnd;
}

// The mirror of MoveNext, with the same limit and the same rule that a failed move leaves the
// place unchanged. A back link that cannot be read also gives kMoveEnd.
int StoreReader::MovePrevious() {
  if (!positioned_) return kMoveFailed;
  Record r = current_;
  for (long steps = 0; steps < 10'000'000; ++steps) {
    if (!StepBackward(r)) return kMoveEnd;
    if (Matches(r)) {
      current_ = r;
      keyValid_ = false;
      return kMoved;
    }
  }
  return kMoveEnd;
}

// The earliest entry at or after fromSecond of a camera-minute table, going
// on into the volumes where the minute continues.
bool StoreReader::SecondsFrom(Candidate table, int camera, uint64_t minuteKey, int fromSecond,
                              Candidate& out) {
  for (int hop = 0; hop < kMaxChainHops && table.volume; ++hop) {
    MinuteTable t;
    Volume& v = *table.volume;
    if (uint64_t(table.offset) + sizeof t > v.header.committedEnd) v.Refresh();
    // The same tests as in ReadRecord, made here because the table's contents are needed as well
    // as its head.
    if (table.offset < kFirstRecordOffset || table.offset % kRecordAlign != 0 ||
        uint64_t(table.offset) + sizeof t > v.header.committedEnd ||
        !v.file.ReadAt(table.offset, &t, sizeof t) || t.head.magic != kRecordMagic ||
        t.head.kind != uint8_t(RecordKind::MinuteTable) || t.head.length != sizeof t ||
        t.head.camera != camera || t.head.sequenceTag != uint8_t(v.header.sequence))
      return false;
    const SYSTEMTIME tm = TableMinute(t.info);
    // The table must belong to the very minute asked for; the index slot that led here may be out
    // of date.
    if (MinuteKey(tm) != minuteKey) return false;
    // The table is filled in as the minute's frames come; a frame it names
    // past the end this handle last read of the volume may have been
    // committed since (the volume's header is read again once before the
    // minute is looked for further on, where it would skip those frames).
    bool later = false;
    // Picks the smallest offset, not the first second in use, because the clock may have been set
    // back within the minute. With second 12 at 9216 and second 20 at 8192, it returns 8192, the
    // frame recorded first.
    auto earliest = [&] {
      uint32_t found = 0;
      for (int s = std::max(fromSecond, 0); s < 60; ++s) {
        if (t.second[s] == 0) continue;
        if (t.second[s] >= v.header.committedEnd)
          later = true;
        else if (found == 0 || t.second[s] < found)
          found = t.second[s];
      }
      return found;
    };
    uint32_t best = earliest();
    if (best == 0 && later && v.Refresh()) best = earliest();
    if (best != 0) {
      out = {table.volume, best};
      return true;
    }
    // A next sequence of 0 says the minute does not continue. Otherwise the table is replaced by
    // the one in the linked volume, and a volume that cannot be found gives null, which ends the
    // loop.
    if (t.info.nextSequence == 0) return false;
    table = {FindVolume(disks_[table.volume->disk].drive, table.volume->disk, t.info.nextVolume,
                        t.info.nextSequence),
             t.info.nextOffset};
  }
  return false;
}

// The day indexes kept open are trusted first; only when they lead nowhere
// are they checked for having been removed (and perhaps made again) by the
// writer, and the look-up is made once more. A removed day's slots all named
// a volume since reused, so what they lead to fails the checks on the way.
bool StoreReader::FindFirst(int camera, int kind, const SYSTEMTIME& time, Candidate& out) {
  return FindFirstInDays(camera, kind, time, false, out) ||
         FindFirstInDays(camera, kind, time, true, out);
}

bool StoreReader::FindFirstInDays(int camera, int kind, const SYSTEMTIME& time, bool recheckDays,
                                  Candidate& out) {
  const uint32_t dayKey = DayKey(time);
  int firstMinute, lastMinute, fromSecond = 0;
  // Turns the kind into a range of minutes of the day. For 14:35:20, kind 0 gives 0 to 1439, kind
  // 1 gives 840 to 899, kind 2 gives 875 alone, and kind 3 gives 875 to 899 with seconds before 20
  // left out in the first minute.
  switch (kind) {
    case 0: firstMinute = 0; lastMinute = 24 * 60 - 1; break;
    case 1: firstMinute = time.wHour * 60; lastMinute = firstMinute + 59; break;
    case 2: firstMinute = lastMinute = time.wHour * 60 + time.wMinute; break;
    case 3:
      firstMinute = time.wHour * 60 + time.wMinute;
      lastMinute = time.wHour * 60 + 59;
      fromSecond = time.wSecond;
      break;
    default: return false;
  }
  if (time.wHour > 23 || time.wMinute > 59) return false;
  // The slots of the needed hours are read from each disk in one go, 24 hours for kind 0 and one
  // otherwise, so the loop over minutes does not go back to the index files.
  const int firstHour = firstMinute / 60, hours = lastMinute / 60 - firstHour + 1;
  std::vector<std::vector<tagDAYINDEXENTRY>> entries(disks_.size());
  for (size_t d = 0; d < disks_.size(); ++d) {
    entries[d].resize(size_t(hours) * kSlotsPerHour);
    // An emptied vector marks a disk without a usable index for this day; the minute loop skips
    // it.
    if (!DayEntries(int(d), dayKey, DayIndexEntry(camera, firstHour, 0), hours * kSlotsPerHour,
                    recheckDays, entries[d].data()))
      entries[d].clear();
  }
  for (int minute = firstMinute; minute <= lastMinute; ++minute) {
    SYSTEMTIME at = time;
    at.wHour = uint16_t(minute / 60);
    at.wMinute = uint16_t(minute % 60);
    const uint64_t minuteKey = MinuteKey(at);
    const int slot = (minute / 60 - firstHour) * kSlotsPerHour + minute % 60;
    Candidate best;
    for (size_t d = 0; d < disks_.size(); ++d) {
      if (entries[d].empty()) continue;
      const tagDAYINDEXENTRY& e = entries[d][size_t(slot)];
      if (e.used == 0 || e.volume == 0) continue;
      Candidate found;
      // The starting second applies to the first minute only; later minutes count from their
      // beginning.
      if (!SecondsFrom({OpenVolume(int(d), e.volume), e.position}, camera, minuteKey,
                       minute == firstMinute ? fromSecond : 0, found))
        continue;
      // When several disks hold the same minute, the lower volume sequence was recorded earlier
      // and wins, then the lower offset. Since minutes are tried in ascending order, the first one
      // with a frame settles the search.
      if (!best.volume || found.volume->header.sequence < best.volume->header.sequence ||
          (found.volume == best.volume && found.offset < best.offset))
        best = found;
    }
    if (best.volume) {
      out = best;
      return true;
    }
  }
  return false;
}

// Runs the look-up for each wanted camera and starts at the result that comes first in recording
// order, by sequence and then offset. Bit 2 of the selector asks for sound. The place changes only
// once a frame has been found and read.
int StoreReader::MoveFirst(int selector, int camera, int kind, const SYSTEMTIME& time) {
  if (!IsOpen() || camera < 0 || camera > kAllCameras || !win::IsValidSystemTime(time)) return 0;
  camera_ = camera;
  sound_ = (selector & 2) != 0;
  Candidate best;
  for (int c = 0; c < kCameraCount; ++c) {
    if (camera != kAllCameras && c != camera) continue;
    Candidate found;
    if (!FindFirst(c, kind, time, found)) continue;
    if (!best.volume || found.volume->header.sequence < best.volume->header.sequence ||
        (found.volume->header.sequence == best.volume->header.sequence && found.offset < best.offset))
      best = found;
  }
  Record r;
  if (!best.volume || !ReadRecord(best.volume, best.offset, r) || !r.IsFrame()) return 0;
  Record key;
  current_ = StartOfVolumeCarry(r, &key);
  positioned_ = true;
  // Must come before the move below, which empties key.volume.
  keyValid_ = key.volume != nullptr;
  key_ = std::move(key);
  return 1;
}

// A camera's first pictures in a volume decode from the key frame the store
// carried into the volume ahead of them, which no minute table names (its
// time is older). A seek that lands on the first of those pictures starts at
// the carried key frame instead, so that what follows decodes. Between the
// two the camera's chain may hold its sound and its minute tables.
StoreReader::Record StoreReader::StartOfVolumeCarry(const Record& landed, Record* key) {
  // Sound, key frames and frames without a key link are good starting points as they are. On
  // return, key holds a volume only if it is the landed frame's own, not carried, key frame.
  if (landed.frame.audio != 0 || landed.frame.keyFrame != 0 || landed.head.keyFrame == 0)
    return landed;
  // Only a carried key frame can be the one to land on; any other key frame
  // is the landed frame's own, kept for KeyHeader.
  if (ReadRecord(landed.volume, landed.head.keyFrame, *key) && IsKeyOf(*key, landed) &&
      !(key->head.flags & kRecordCarriedKey))
    return landed;
  *key = {};
  // The loop runs 65 times: up to 64 records in between, and one more for the key frame itself.
  constexpr int kMostRecordsBetween = 64;
  Record back = landed;
  for (int step = 0; step <= kMostRecordsBetween; ++step) {
    const uint32_t previous = back.head.previousSameCamera;
    if (previous == 0 || !ReadRecord(landed.volume, previous, back) ||
        back.head.camera != landed.head.camera)
      return landed;
    if (!back.IsFrame() || back.frame.audio != 0) continue;  // a minute table or sound
    // The first picture met going back decides. If it is the carried key the landed frame refers
    // to, nothing but sound and tables lies between and the seek starts there; any other picture
    // means the landed frame was not the first.
    const bool carried = (back.head.flags & kRecordCarriedKey) && previous == landed.head.keyFrame;
    return carried ? back : landed;
  }
  return landed;
}

// Switches the followed camera without losing the place where possible: for the same camera or all
// cameras only the filter changes. Before any seek the choice is stored, but 0 is returned because
// there is no place yet.
int StoreReader::ChangeMoveFirst(int selector, int camera) {
  if (!IsOpen() || camera < 0 || camera > kAllCameras) return 0;
  if (!positioned_) {
    camera_ = camera;
    sound_ = (selector & 2) != 0;
    return 0;
  }
  const Record here = current_;
  if (camera == kAllCameras || camera == here.head.camera) {
    camera_ = camera;
    sound_ = (selector & 2) != 0;
    return 1;
  }
  // Another camera: its first frame from the current time on, in the hour.
  return MoveFirst(selector, camera, 3, here.frame.time);
}

// Goes straight to a record by volume and offset, as handed out in a tagDB_DATA_POS. If path names
// a volume file, the number in its name replaces the volume argument. The camera and sound choices
// stay as they are.
int StoreReader::MoveDirect(const char* path, uint32_t volume, uint32_t position) {
  if (!IsOpen() || !path) return 0;
  fs::path folder = win::ToNativePath(path);
  std::error_code ec;
  if (fs::is_regular_file(folder, ec)) {
    auto number = VolumeNumberFromPath(folder.filename().string());
    if (!number) return 0;
    volume = *number;
    folder = folder.parent_path();
  }
  int disk = DiskOf(folder);
  Record r;
  if (disk < 0 || !ReadRecord(OpenVolume(disk, volume), position, r) || !r.IsFrame()) return 0;
  current_ = r;
  positioned_ = true;
  keyValid_ = false;
  return 1;
}

// Looks up one frame by its saved path and offset and fills in info, without moving the current
// place.
int StoreReader::LookUpImage(tagPOS_ACCESS_INFO* info) {
  if (!IsOpen() || !info) return 0;
  // strnlen bounds the copy, since a fixed-size field that is completely full has no terminating
  // zero.
  std::string savePath(info->savePath, strnlen(info->savePath, sizeof info->savePath));
  auto volume = VolumeNumberFromPath(savePath);
  if (!volume) return 0;
  fs::path folder = win::ToNativePath(savePath).parent_path();
  int disk = DiskOf(folder);
  Record r;
  if (disk < 0 || !ReadRecord(OpenVolume(disk, *volume), info->position, r) || !r.IsFrame())
    return 0;
  // A camera number outside the valid range means the caller does not know it, and the check is
  // skipped.
  if (info->camera >= 0 && info->camera < kCameraCount && r.head.camera != info->camera) return 0;
  CopyBounded(info->folder, sizeof info->folder, win::ToWindowsPath(disks_[disk].folder));
  // The disk is given as an index into the disks opened now, so the place has meaning only while
  // this set stays open.
  info->place = {uint32_t(disk), *volume, info->position};
  info->header = r.frame;
  return 1;
}

// Only the file handles are kept, not the entries: each call reads the slots anew and so sees what
// the writer has added. With recheck, a handle whose file has lost its name is dropped and the day
// is opened again by name.
bool StoreReader::DayEntries(int disk, uint32_t day, int first, int count, bool recheck,
                             tagDAYINDEXENTRY* out) {
  if (first < 0 || count < 0 || first + count > kDayIndexEntries) return false;
  auto it = std::find_if(days_.begin(), days_.end(),
                         [&](const OpenDay& d) { return d.disk == disk && d.day == day; });
  if (it != days_.end() && recheck) {
    struct stat st;
    if (::fstat(it->file.fd(), &st) != 0 || st.st_nlink == 0) {
      days_.erase(it);
      it = days_.end();
    }
  }
  if (it == days_.end()) {
    const SYSTEMTIME date = DayFromKey(day);
    File file = File::OpenRead(DayIndexPath(disks_[disk].folder, date.wYear, date.wMonth, date.wDay));
    tagDAYINDEXHEADER header{};
    if (!file.ReadAt(0, &header, sizeof header) || header.marker != kFileMarker ||
        header.holdsEntries == 0)
      return false;
    // At most eight days stay open; the one opened longest ago goes first, however recently it was
    // used.
    if (days_.size() >= 8) days_.erase(days_.begin());
    days_.push_back({disk, day, std::move(file)});
    it = days_.end() - 1;
  }
  return it->file.ReadAt(DayIndexOffset(first), out, size_t(count) * sizeof(tagDAYINDEXENTRY));
}

// Compares the directories themselves and not their spelling, so a different path to the same
// folder still matches. A folder that does not exist matches nothing and gives -1.
int StoreReader::DiskOf(const fs::path& folder) const {
  std::error_code ec;
  for (int i = 0; i < int(disks_.size()); ++i)
    if (fs::equivalent(disks_[i].folder, folder, ec)) return i;
  return -1;
}

bool StoreReader::CurrentHeader(tagSAVEPARAM* header, tagTEXT_HEADER* text) const {
  if (!positioned_) return false;
  if (header) *header = current_.frame;
  if (text) *text = current_.text;
  return true;
}

// Looks up the current frame's key frame on first use and keeps it until the next move. Sound has
// none, so it returns false.
bool StoreReader::KeyHeader(tagSAVEPARAM* header, tagTEXT_HEADER* text) {
  if (!positioned_ || current_.frame.audio != 0) return false;
  if (!keyValid_) {
    // A key frame names itself as its key, so the record in memory serves and no read is needed.
    if (current_.head.keyFrame == current_.offset) {
      key_ = current_;
    } else if (current_.head.keyFrame == 0 ||
               !ReadRecord(current_.volume, current_.head.keyFrame, key_) ||
               !IsKeyOf(key_, current_)) {
      return false;
    }
    // Set only after a complete look-up; a failed one may leave key_ half filled, and it must not
    // be used then.
    keyValid_ = true;
  }
  if (header) *header = key_.frame;
  if (text) *text = key_.text;
  return true;
}

// Copies a frame's data and, if wanted, its text. A buffer too small for the data is refused
// before anything is written, while text is cut to fit: a capacity of 16 gives at most 15
// characters and a zero.
bool StoreReader::ReadData(const Record& r, void* buffer, uint32_t capacity, char* text,
                           uint32_t textCapacity, tagDB_DATA_POS* place) const {
  if (!r.volume || !buffer || capacity < r.frame.dataLength) return false;
  // The order in the file is head and parameters, text header if there is one, data, then the text
  // itself.
  const uint32_t dataAt = r.offset + kFrameFixedBytes + (r.HasText() ? sizeof(tagTEXT_HEADER) : 0);
  if (r.frame.dataLength && !r.volume->file.ReadAt(dataAt, buffer, r.frame.dataLength)) return false;
  if (text && textCapacity > 0) {
    uint32_t n = r.HasText() ? std::min(r.text.textLength, textCapacity - 1) : 0;
    // Text is secondary: if it cannot be read it comes back empty, and the call still succeeds
    // with the data.
    if (n && !r.volume->file.ReadAt(dataAt + r.frame.dataLength, text, n)) n = 0;
    text[n] = '\0';
  }
  if (place) *place = {uint32_t(r.volume->disk), r.volume->number, r.offset};
  return true;
}

bool StoreReader::CurrentData(void* buffer, uint32_t capacity, char* text, uint32_t textCapacity,
                              tagDB_DATA_POS* place) const {
  return positioned_ && ReadData(current_, buffer, capacity, text, textCapacity, place);
}

bool StoreReader::KeyData(void* buffer, uint32_t capacity, char* text, uint32_t textCapacity,
                          tagDB_DATA_POS* place) {
  // KeyHeader is called only to load and check key_, and has to run before the data is read
  // through it.
  return KeyHeader(nullptr, nullptr) && ReadData(key_, buffer, capacity, text, textCapacity, place);
}

}  // namespace recstore
