/*
 * Grows a volume in stages: Append lays records in tail_, Flush moves them into the file, and
 * Publish, or MarkSync followed by PublishSynced, writes the links and header that name them once
 * they are synced. tailBase_ divides file from tail, and Put uses it to choose between changing a
 * link in memory and queueing it in patches_. Recover rebuilds the per-camera state by walking the
 * records with the same rules Append follows. A failed Flush returns to the state kept in
 * flushed_. SealVolume needs only a path, and takes the links that ContinueTables made while
 * starting the next volume.
 */
#include "platform/recstore/volume_appender.h"

#include <algorithm>
#include <array>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>

#include "platform/recstore/disk_set.h"
#include "platform/recstore/time_util.h"

namespace recstore {
namespace {

constexpr uint32_t kTableBytes = sizeof(MinuteTable);
// The entries follow a 32-byte head and 32 bytes of info, so second 5 of a table at offset 584
// lies at 584 + 64 + 20 = 668.
constexpr uint32_t SecondEntryOffset(uint32_t table, int second) {
  return table + uint32_t(offsetof(MinuteTable, second)) + 4u * uint32_t(second);
}

}  // namespace

// The new generation makes PublishSynced ignore a SyncPoint taken from the volume before. Offsets
// start behind the header, which leaves 0 free to mean "none" in links and "refused" from Append.
void VolumeAppender::Reset() {
  ++generation_;
  header_ = {};
  tail_.clear();
  tailBase_ = kFirstRecordOffset;
  publishedEnd_ = kFirstRecordOffset;
  lastRecord_ = 0;
  patches_.clear();
  cameras_ = {};
}

bool VolumeAppender::Create(const fs::path& path, char drive, uint32_t volume, uint32_t sequence,
                            const VolumeLink& previous) {
  Close();
  Reset();
  path_ = path;
  header_.marker = kFileMarker;
  header_.magic = kVolumeMagic;
  header_.version = kVolumeLayoutVersion;
  header_.volume = volume;
  header_.sequence = sequence;
  header_.drive = drive;
  header_.previous = previous;
  header_.committedEnd = uint32_t(tailBase_);
  header_.committedCheck = ~header_.committedEnd;
  // The new volume replaces the old file whole: there is never a volume file
  // without its header, and a reader still in the old one reads it to the end.
  // The disk header naming it next syncs the folder.
  if (!ReplaceFile(path, &header_, sizeof header_, false)) return false;
  file_ = File::OpenWrite(path);
  tail_.reserve(1u << 20);
  // Gives the first Flush a state to go back to if it fails: this header and no records.
  Remember();
  return file_.IsOpen();
}

// Must run only when the tail is empty, because a failed Flush restores these values as the
// description of what the file holds.
void VolumeAppender::Remember() {
  flushed_.header = header_;
  flushed_.lastRecord = lastRecord_;
  flushed_.patches = patches_.size();
  flushed_.cameras = cameras_;
}

bool VolumeAppender::Recover(const fs::path& path, std::vector<DayIndexUpdate>& updates) {
  Close();
  Reset();
  path_ = path;
  file_ = File::OpenWrite(path);
  if (!file_.IsOpen()) return false;
  tagM4DATAHEADER stored{};
  if (!file_.ReadAt(0, &stored, sizeof stored) || stored.marker != kFileMarker ||
      stored.magic != kVolumeMagic || stored.version != kVolumeLayoutVersion ||
      (stored.flags & kVolumeSealed))
    return false;
  int64_t size = file_.Size();
  // Volume, sequence and links are kept from the stored header; the frame count and the first and
  // last times are cleared because the scan counts them anew.
  header_ = stored;
  header_.firstFrame = {};
  header_.lastFrame = {};
  header_.frames = 0;
  bool repaired = false;
  if (!ScanRecords(size, updates, &repaired)) return false;
  // The tail is empty here, so End() is where the scanned run stops.
  if (int64_t(End()) != size && !file_.Truncate(End())) return false;
  publishedEnd_ = tailBase_;
  tail_.reserve(1u << 20);
  Remember();
  header_.committedEnd = uint32_t(tailBase_);
  header_.committedCheck = ~header_.committedEnd;
  header_.lastRecord = lastRecord_;
  // A volume closed in order needs no writes.
  if (!repaired && int64_t(End()) == size && std::memcmp(&stored, &header_, sizeof stored) == 0)
    return true;
  // The first sync puts the cut and the repaired links on disk before the header vouches for them;
  // the second does the same for the header.
  return file_.Sync() && WriteHeader() && file_.Sync();
}

// Walks the records from the start, checking each one whole and linked to
// the run before it, and rebuilds what the appender keeps in memory. The
// links into older records (the camera chains, the minute tables' seconds)
// are set to what the run holds: those a crash kept from being written are
// written, and those that point past the run are cleared.
bool VolumeAppender::ScanRecords(int64_t fileSize, std::vector<DayIndexUpdate>& updates,
                                 bool* repaired) {
  // The second entries as read from the file, and as the frames of the run say they should be; the
  // differences become repairs after the walk.
  struct TableEntries {
    std::array<uint32_t, 60> stored;
    std::array<uint32_t, 60> want;
  };
  std::map<uint32_t, TableEntries> tables;
  std::vector<uint8_t> chunk;
  uint64_t at = kFirstRecordOffset;
  std::vector<Patch> repairs;
  while (at + sizeof(RecordHead) <= uint64_t(fileSize)) {
    RecordHead head;
    if (!file_.ReadAt(at, &head, sizeof head)) break;
    // The sequence tag ends the run at a record left by another use of the file, for example tag 1
    // when this volume's sequence is 258 (tag 2). The length limits come before the buffer is
    // sized, since the checksum has not yet vouched for the length.
    if (head.magic != kRecordMagic || head.length < sizeof(RecordHead) ||
        head.sequenceTag != uint8_t(header_.sequence) ||
        at + head.length > uint64_t(fileSize) || head.length > kMaxFrameData + 2 * kMaxTextLength)
      break;
    chunk.resize(head.length);
    if (!file_.ReadAt(at, chunk.data(), head.length) ||
        !RecordLooksWhole(chunk.data(), head.length, true))
      break;
    const uint32_t offset = uint32_t(at);
    CameraState& cam = cameras_[head.camera % kCameraCount];
    // Both backward links are inside the checksum and never patched, so they must match the walk
    // exactly. The forward links are written late and may be behind, so they are repaired instead
    // of ending the run.
    if (head.previous != lastRecord_ || head.previousSameCamera != cam.lastRecord) break;
    if (cam.lastRecord != 0 && cam.lastNext != offset)
      repairs.push_back({uint32_t(cam.lastRecord + offsetof(RecordHead, nextSameCamera)), offset});
    cam.lastNext = head.nextSameCamera;
    if (head.kind == uint8_t(RecordKind::MinuteTable)) {
      MinuteTable table;
      std::memcpy(&table, chunk.data(), sizeof table);
      // Slots are taken in the same turn as in TableFor, so a frame finds the same open tables
      // here as it did when it was appended.
      OpenTable& slot = cam.tables[cam.nextTable];
      cam.nextTable = uint8_t((cam.nextTable + 1) % cam.tables.size());
      const SYSTEMTIME t = TableMinute(table.info);
      slot = {};
      slot.minuteKey = MinuteKey(t);
      slot.offset = offset;
      TableEntries& entries = tables[offset];
      std::copy(std::begin(table.second), std::end(table.second), entries.stored.begin());
      entries.want = {};
      updates.push_back({DayKey(t), uint8_t(table.info.camera % kCameraCount), table.info.hour,
                         table.info.minute, header_.volume, offset, 0});
    } else {
      tagSAVEPARAM sp;
      std::memcpy(&sp, chunk.data() + sizeof(RecordHead), sizeof sp);
      if (sp.audio == 0 && sp.keyFrame != 0) cam.lastKey = offset;
      // A carried key frame still counts as the camera's last key above, but it belongs to an
      // earlier time and must not claim a second or raise a minute's value.
      if (sp.audio == 0 && !(head.flags & kRecordCarriedKey)) {
        NoteTableValue(head.camera % kCameraCount, sp, updates);
        const int second = std::min<int>(sp.time.wSecond, 59);
        for (auto& table : cam.tables)
          if (table.offset != 0 && table.minuteKey == MinuteKey(sp.time) &&
              !(table.seconds & (uint64_t(1) << second))) {
            // The first picture of a second keeps the entry; later ones find the bit set and
            // change nothing.
            table.seconds |= uint64_t(1) << second;
            tables[table.offset].want[second] = offset;
          }
      }
      NoteFrameTime(sp.time);
      ++header_.frames;
    }
    cam.lastRecord = offset;
    lastRecord_ = offset;
    at += head.length;
  }
  tailBase_ = at;
  // The last record of each camera has no successor in the run, so a link it still holds names a
  // record that is being cut off.
  for (auto& cam : cameras_)
    if (cam.lastRecord != 0 && cam.lastNext != 0) {
      repairs.push_back({uint32_t(cam.lastRecord + offsetof(RecordHead, nextSameCamera)), 0});
      cam.lastNext = 0;
    }
  for (const auto& [offset, entries] : tables)
    for (int s = 0; s < 60; ++s)
      if (entries.stored[s] != entries.want[s])
        repairs.push_back({SecondEntryOffset(offset, s), entries.want[s]});
  for (const Patch& p : repairs)
    if (!file_.WriteAt(p.offset, &p.value, 4)) return false;
  *repaired = !repairs.empty();
  header_.lastRecord = lastRecord_;
  return true;
}

// A zero year marks a time not yet set. Frames may come out of time order, so both ends are
// compared for each one.
void VolumeAppender::NoteFrameTime(const SYSTEMTIME& time) {
  if (IsZeroTime(header_.firstFrame) || TimeKey(time) < TimeKey(header_.firstFrame))
    header_.firstFrame = time;
  if (IsZeroTime(header_.lastFrame) || TimeKey(time) > TimeKey(header_.lastFrame))
    header_.lastFrame = time;
}

// The minute's value in the day index is the highest recording cause seen.
void VolumeAppender::NoteTableValue(int camera, const tagSAVEPARAM& header,
                                    std::vector<DayIndexUpdate>& updates) {
  // An open table starts at value 0 and the mode is clamped to at least 1, so its first picture
  // always yields an update. Modes 0, 3, 2 in turn give updates 1 and 3, and none for the last.
  uint64_t key = MinuteKey(header.time);
  for (auto& table : cameras_[camera].tables) {
    if (table.offset == 0 || table.minuteKey != key) continue;
    uint32_t value = std::clamp<uint32_t>(header.mode, 1, 99);
    if (value > table.value) {
      table.value = value;
      updates.push_back({DayKey(header.time), uint8_t(camera), uint8_t(header.time.wHour),
                         uint8_t(header.time.wMinute), header_.volume, table.offset, value});
    }
    return;
  }
}

// The sum is taken in 64 bits and rounded up to a multiple of 8: 101 bytes become 104. Append
// checks the data and text lengths before it relies on the result.
uint32_t VolumeAppender::FrameBytes(const tagSAVEPARAM& header, const tagTEXT_HEADER* textHeader) {
  uint64_t n = kFrameFixedBytes + uint64_t(header.dataLength);
  if (textHeader) n += sizeof(tagTEXT_HEADER) + textHeader->textLength;
  return AlignRecord(n);
}

// With tailBase_ at 1000, a link at 1064 is set in tail_[64], while one at 900 waits in patches_
// until the record it names is synced. The fields changed this way lie outside the checksum, so
// none has to be taken again.
void VolumeAppender::Put(uint32_t fileOffset, uint32_t value) {
  if (fileOffset >= tailBase_) {
    std::memcpy(tail_.data() + (fileOffset - tailBase_), &value, 4);
  } else {
    patches_.push_back({fileOffset, value});
  }
}

// Returns the camera's open table for the minute, or appends a new one to the tail. Four tables
// stay open per camera, so slightly disordered frames still find theirs; a fifth minute takes the
// oldest slot, and a minute that returns after that gets another table. The reference points into
// cameras_, not the tail, and outlives growth of the tail.
VolumeAppender::OpenTable& VolumeAppender::TableFor(int camera, uint64_t key,
                                                    std::vector<DayIndexUpdate>& updates) {
  CameraState& cam = cameras_[camera];
  const SYSTEMTIME time = MinuteFromKey(key);
  for (auto& table : cam.tables)
    if (table.offset != 0 && table.minuteKey == key) return table;

  uint32_t offset = End();
  MinuteTable record{};
  record.head.magic = kRecordMagic;
  record.head.length = kTableBytes;
  record.head.kind = uint8_t(RecordKind::MinuteTable);
  record.head.camera = uint8_t(camera);
  record.head.sequenceTag = uint8_t(header_.sequence);
  record.head.previous = lastRecord_;
  record.head.previousSameCamera = cam.lastRecord;
  record.info.year = time.wYear;
  record.info.month = uint8_t(time.wMonth);
  record.info.day = uint8_t(time.wDay);
  record.info.hour = uint8_t(time.wHour);
  record.info.minute = uint8_t(time.wMinute);
  record.info.camera = uint8_t(camera);
  // Covers the head from byte 16 and the date, time and camera, but not the second entries or the
  // continuation, which are still zero and change later.
  record.head.checksum = RecordChecksum(reinterpret_cast<const uint8_t*>(&record));
  const auto* bytes = reinterpret_cast<const uint8_t*>(&record);
  tail_.insert(tail_.end(), bytes, bytes + sizeof record);
  if (cam.lastRecord != 0) Put(cam.lastRecord + offsetof(RecordHead, nextSameCamera), offset);
  cam.lastRecord = offset;
  lastRecord_ = offset;

  OpenTable& slot = cam.tables[cam.nextTable];
  cam.nextTable = uint8_t((cam.nextTable + 1) % cam.tables.size());
  slot = {};
  slot.minuteKey = key;
  slot.offset = offset;
  updates.push_back({DayKey(time), uint8_t(camera), uint8_t(time.wHour), uint8_t(time.wMinute),
                     header_.volume, offset, 0});
  return slot;
}

uint32_t VolumeAppender::Append(const tagSAVEPARAM& header, const void* data,
                                const tagTEXT_HEADER* textHeader, const char* text,
                                std::vector<DayIndexUpdate>& updates, bool carried) {
  // All refusals come before anything is changed, so a 0 leaves the tail, the links and the tables
  // as they were.
  if (!file_.IsOpen() || header.camera >= kCameraCount || header.dataLength > kMaxFrameData ||
      (header.dataLength > 0 && !data))
    return 0;
  if (textHeader && (textHeader->textLength > kMaxTextLength || (textHeader->textLength && !text)))
    return 0;
  const int camera = header.camera;
  const bool picture = header.audio == 0;
  const bool timed = picture && !carried;
  // Has to come before End() is read below: a new table is itself a record, and the frame goes
  // behind it.
  OpenTable* table = timed ? &TableFor(camera, MinuteKey(header.time), updates) : nullptr;

  CameraState& cam = cameras_[camera];
  const uint32_t length = FrameBytes(header, textHeader);
  const uint32_t offset = End();
  const size_t at = tail_.size();
  tail_.resize(at + length);
  uint8_t* record = tail_.data() + at;
  // The bytes in use before rounding. Growing the tail leaves new bytes uninitialised, so the
  // padding must be cleared, as the checksum covers it too.
  const uint32_t used = uint32_t(kFrameFixedBytes + header.dataLength +
                                 (textHeader ? sizeof(tagTEXT_HEADER) + textHeader->textLength : 0));
  std::memset(record + used, 0, length - used);  // the padding

  RecordHead head{};
  head.magic = kRecordMagic;
  head.length = length;
  head.kind = uint8_t(RecordKind::Frame);
  head.camera = uint8_t(camera);
  head.sequenceTag = uint8_t(header_.sequence);
  head.flags = uint8_t((textHeader ? kRecordHasText : 0) | (carried ? kRecordCarriedKey : 0));
  head.previous = lastRecord_;
  head.previousSameCamera = cam.lastRecord;
  const bool key = picture && header.keyFrame != 0;
  // A delta frame names the camera's latest key frame in this volume, or 0 when there is none;
  // audio names none.
  head.keyFrame = key ? offset : (picture ? cam.lastKey : 0);

  tagSAVEPARAM stored = header;
  stored.marker = kRecordMarker;
  stored.totalLength = header.dataLength + (textHeader ? textHeader->textLength : 0);
  std::memcpy(record, &head, sizeof head);
  uint8_t* p = record + sizeof head;
  std::memcpy(p, &stored, sizeof stored);
  p += sizeof stored;
  if (textHeader) {
    tagTEXT_HEADER th = *textHeader;
    th.marker = kRecordMarker;
    std::memcpy(p, &th, sizeof th);
    p += sizeof th;
  }
  // The checksum (RecordChecksum's) is taken while the data is copied in.
  uint32_t checksum = Crc32c(record + kCheckedFrom, size_t(p - record) - kCheckedFrom);
  // The text header comes first, then the frame data, then the text. The checksum is carried from
  // piece to piece in that order and must match one pass over the finished record.
  if (header.dataLength) checksum = CopyWithCrc32c(p, data, header.dataLength, checksum);
  p += header.dataLength;
  if (textHeader && textHeader->textLength)
    checksum = CopyWithCrc32c(p, text, textHeader->textLength, checksum);
  checksum = Crc32c(record + used, length - used, checksum);
  std::memcpy(record + offsetof(RecordHead, checksum), &checksum, 4);

  if (cam.lastRecord != 0) Put(cam.lastRecord + offsetof(RecordHead, nextSameCamera), offset);
  cam.lastRecord = offset;
  if (key) cam.lastKey = offset;
  lastRecord_ = offset;

  // Second 60 shares the entry of second 59. The bit makes sure that only the first picture of a
  // second sets the entry, just as ScanRecords rebuilds it.
  if (table) {
    int second = std::min<int>(header.time.wSecond, 59);
    if (!(table->seconds & (uint64_t(1) << second))) {
      table->seconds |= uint64_t(1) << second;
      Put(SecondEntryOffset(table->offset, second), offset);
    }
  }
  if (timed) NoteTableValue(camera, header, updates);
  NoteFrameTime(header.time);
  ++header_.frames;
  return offset;
}

// The end and its complement are set together so that they always agree in the file. Only flushed
// bytes count, as tailBase_ excludes the tail.
bool VolumeAppender::WriteHeader() {
  header_.committedEnd = uint32_t(tailBase_);
  header_.committedCheck = ~header_.committedEnd;
  header_.lastRecord = lastRecord_;
  return file_.WriteAt(0, &header_, sizeof header_);
}

bool VolumeAppender::Flush() {
  if (!file_.IsOpen()) return false;
  if (tail_.empty()) return true;
  if (!file_.WriteAt(tailBase_, tail_.data(), tail_.size())) {
    // Keep the file and what is known of it as they were after the last
    // flush; the tail is lost.
    const int error = errno;
    file_.Truncate(tailBase_);
    tail_.clear();
    header_ = flushed_.header;
    lastRecord_ = flushed_.lastRecord;
    // Links queued since the last flush name records that were just lost; the older ones still
    // wait for Publish.
    patches_.resize(flushed_.patches);
    cameras_ = flushed_.cameras;
    errno = error;
    return false;
  }
  tailBase_ += tail_.size();
  tail_.clear();
  Remember();
  return true;
}

// Flush comes first, since patches_ and lastRecord_ may already name records in the tail. The sync
// precedes the links and the header, so neither can name a record that is not yet on disk; a link
// lost in a crash is rebuilt by ScanRecords.
bool VolumeAppender::Publish() {
  if (!file_.IsOpen()) return false;
  if (!Unpublished()) return true;
  if (!file_.Sync()) return false;
  for (const Patch& patch : patches_)
    if (!file_.WriteAt(patch.offset, &patch.value, 4)) return false;
  patches_.clear();
  // Keeps the count within patches_. A stale count would make a failed Flush grow the list with
  // zeroed patches aimed at offset 0, the volume header.
  flushed_.patches = 0;
  publishedEnd_ = tailBase_;
  return WriteHeader();
}

// Uses the values of the last flush, not the current ones, because records in the tail are not
// covered by a sync. The duplicated descriptor stays usable even if the volume is closed
// meanwhile.
VolumeAppender::SyncPoint VolumeAppender::MarkSync() const {
  return {generation_, tailBase_, flushed_.lastRecord, flushed_.header, ::dup(file_.fd())};
}

bool VolumeAppender::PublishSynced(const SyncPoint& point) {
  // A point from another volume has nothing left to name here, which is no error.
  if (!file_.IsOpen() || point.generation != generation_) return true;
  // Links that name records the sync covered; the rest wait.
  size_t kept = 0, keptOfFlushed = 0;
  // With point.end at 4000, patches naming 1000, 5000 and 6000, and two of them flushed, the first
  // is written, two are kept and keptOfFlushed becomes 1. A later failed Flush then drops just the
  // unflushed one.
  for (size_t i = 0; i < patches_.size(); ++i) {
    const Patch& patch = patches_[i];
    if (patch.value < point.end) {
      if (!file_.WriteAt(patch.offset, &patch.value, 4)) return false;
    } else {
      patches_[kept++] = patch;
      if (i < flushed_.patches) ++keptOfFlushed;
    }
  }
  patches_.resize(kept);
  flushed_.patches = keptOfFlushed;
  // The header as of the mark, since header_ may already count frames that came after it.
  tagM4DATAHEADER header = point.header;
  header.committedEnd = uint32_t(point.end);
  header.committedCheck = ~header.committedEnd;
  header.lastRecord = point.lastRecord;
  publishedEnd_ = point.end;
  return file_.WriteAt(0, &header, sizeof header);
}

std::vector<CarriedTable> VolumeAppender::NewestTables() const {
  std::vector<CarriedTable> out;
  for (int c = 0; c < kCameraCount; ++c) {
    const OpenTable* newest = nullptr;
    for (const auto& table : cameras_[c].tables)
      if (table.offset != 0 && (!newest || table.minuteKey > newest->minuteKey)) newest = &table;
    if (newest) out.push_back({c, newest->minuteKey, newest->offset});
  }
  return out;
}

// Run on the new volume after Create, so that header_ holds the number and sequence the links
// should name. Each link pairs the old table's offset with the place of its continuation here.
std::vector<TableLink> VolumeAppender::ContinueTables(const std::vector<CarriedTable>& tables,
                                                      std::vector<DayIndexUpdate>& updates) {
  std::vector<TableLink> links;
  for (const CarriedTable& carried : tables) {
    const uint32_t at = TableFor(carried.camera, carried.minuteKey, updates).offset;
    links.push_back({carried.offset, header_.volume, header_.sequence, at});
  }
  return links;
}

bool SealVolume(const fs::path& path, uint32_t sequence, const VolumeLink& next,
                const std::vector<TableLink>& links) {
  File file = File::OpenWrite(path);
  tagM4DATAHEADER header{};
  if (!file.ReadAt(0, &header, sizeof header) || header.marker != kFileMarker ||
      header.magic != kVolumeMagic || header.sequence != sequence)
    return false;
  // Makes a repeated call harmless, for instance after a stop between sealing and the caller's
  // next step.
  if (header.flags & kVolumeSealed) return true;
  for (const TableLink& link : links) {
    // Only a minute table of this volume below its committed end takes a link.
    RecordHead head{};
    if (link.table < kFirstRecordOffset ||
        uint64_t(link.table) + sizeof(MinuteTable) > header.committedEnd ||
        !file.ReadAt(link.table, &head, sizeof head) || head.magic != kRecordMagic ||
        head.kind != uint8_t(RecordKind::MinuteTable) || head.sequenceTag != uint8_t(sequence))
      continue;
    // The three words fill nextVolume, nextSequence and nextOffset, which lie side by side from
    // byte 40 of the table, just past its checked bytes.
    const uint32_t words[3] = {link.volume, link.sequence, link.offset};
    if (!file.WriteAt(link.table + offsetof(MinuteTable, info.nextVolume), words, sizeof words))
      return false;
  }
  header.flags |= kVolumeSealed;
  header.next = next;
  // The links must be on disk before the flag: once a volume is sealed, a repeated call returns
  // early and would not write them again.
  return file.Sync() && file.WriteAt(0, &header, sizeof header) && file.Sync();
}

// Writes nothing: records still in the tail do not reach the file, so Flush and Publish come
// before it. The header stays readable until the next Create or Recover.
void VolumeAppender::Close() {
  file_.Close();
  path_.clear();
}

}  // namespace recstore
