/*
 * Verifies the recording store by walking each volume record by record, then comparing what the
 * walks found with the disk headers, the links between volumes and the day indexes. Gather
 * collects the facts, and the later checks keep pointers into them, so those vectors must not
 * change afterwards. Volume links come before the day indexes, because Reach follows bySequence_,
 * and CheckReached comes last, because it needs reached_ filled from all folders. With repair,
 * volumes are mended first, then the day indexes, and a last pass without changes gives the
 * problems returned.
 */
#include "platform/recstore/store_check.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <system_error>

#include "platform/recstore/day_index.h"
#include "platform/recstore/disk_files.h"
#include "platform/recstore/file_io.h"
#include "platform/recstore/time_util.h"
#include "platform/recstore/volume_appender.h"
#include "platform/recstore/volume_format.h"
#include "platform/win/paths.h"

namespace recstore {
namespace {

// A frame record as the walk saw it, kept under its offset in the volume so that a minute table's
// entries can be looked up.
struct FrameFact {
  uint8_t camera;
  bool timed;  // a picture frame of its own time (minute tables name it)
  uint64_t minuteKey;
  uint8_t second;
};

// A minute table, also kept under its offset. Each element of seconds is the offset of a frame in
// the same volume, or 0 when that second has none.
struct TableFact {
  uint8_t camera;
  uint64_t minuteKey;
  MinuteTableInfo info;
  std::array<uint32_t, 60> seconds;
};

// What is known of one volume file. When a walk breaks off, frames and tables hold only the part
// before the break, and trusted stays false to say so.
struct VolumeFacts {
  fs::path path;
  uint32_t number = 0;
  char drive = 0;
  tagM4DATAHEADER header{};
  bool trusted = false;  // the header holds and the records were walked
  std::map<uint32_t, FrameFact> frames;
  std::map<uint32_t, TableFact> tables;
  // File bytes past the committed end; RepairVolumes cuts them from a sealed volume.
  uint64_t bytesBehind = 0;
};

struct FolderFacts {
  fs::path folder;
  bool ours = false;  // a recording disk's header, not a backup folder's
  tagDISKINFO info{};
  std::vector<VolumeFacts> volumes;
  // Null when the folder has no such volume. The pointer leads into the volumes vector and lasts
  // only while that vector is unchanged.
  VolumeFacts* Volume(uint32_t number) {
    for (auto& v : volumes)
      if (v.number == number) return &v;
    return nullptr;
  }
};

std::string Hex(uint64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
  return text;
}

std::string MinuteText(uint64_t minuteKey) {
  const SYSTEMTIME t = MinuteFromKey(minuteKey);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", t.wYear, t.wMonth, t.wDay, t.wHour,
                t.wMinute);
  return text;
}

class Checker {
 public:
  explicit Checker(CheckReport& report) : report_(report) {}

  void Problem(const fs::path& file, const std::string& what) {
    report_.problems.push_back(file.string() + ": " + what);
  }

  // Walks from the first record to the committed end and works out every link anew from the
  // records already passed. Damage that leaves the place of the next record unknown ends the walk,
  // with trusted still false and the minute tables unchecked. Other mismatches are reported and
  // the walk goes on.
  void CheckRecords(File& file, VolumeFacts& v) {
    const tagM4DATAHEADER& h = v.header;
    const uint32_t end = h.committedEnd;
    uint32_t at = kFirstRecordOffset, previous = 0, frames = 0;
    // For each camera: the offset of its latest record, the offset that record gave for the next
    // one, and its latest key frame. 0 can stand for none because the volume header lies at offset
    // 0.
    uint32_t last[kCameraCount] = {}, nextOf[kCameraCount] = {}, lastKey[kCameraCount] = {};
    uint64_t first = 0, latest = 0;
    std::vector<uint8_t> record;
    while (at < end) {
      const std::string where = "record at " + Hex(at) + ": ";
      RecordHead head{};
      // The sum is made in 64 bits, so an offset close to the 32-bit limit cannot wrap around and
      // pass the test.
      if (uint64_t(at) + sizeof head > end || !file.ReadAt(at, &head, sizeof head)) {
        Problem(v.path, where + "its head crosses the committed end");
        return;
      }
      // These fields are tested before use: the length sizes the buffer and carries the walk
      // forward, so a length of 0 would keep it in place for ever, and the camera indexes the
      // arrays above.
      if (head.magic != kRecordMagic || head.length < sizeof head || head.length % kRecordAlign ||
          uint64_t(at) + head.length > end || head.camera >= kCameraCount ||
          head.length > kMaxFrameData + 2 * kMaxTextLength + kFrameFixedBytes) {
        Problem(v.path, where + "not a whole record (magic, length " + std::to_string(head.length) +
                            " or camera); the walk stops here");
        return;
      }
      record.resize(head.length);
      if (!file.ReadAt(at, record.data(), head.length)) {
        Problem(v.path, where + "cannot be read");
        return;
      }
      // The tag holds only the low byte of the volume's sequence: in a volume with sequence 300
      // each record should carry 44.
      if (head.sequenceTag != uint8_t(h.sequence))
        Problem(v.path, where + "its tag " + std::to_string(head.sequenceTag) +
                            " is not the volume's " + std::to_string(uint8_t(h.sequence)));
      if (!RecordLooksWhole(record.data(), head.length, false))
        Problem(v.path, where + "unknown kind or wrong length for its kind");
      else if (RecordChecksum(record.data()) != head.checksum)
        Problem(v.path, where + "checksum does not match its bytes");
      if (head.previous != previous)
        Problem(v.path, where + "links back to " + Hex(head.previous) + ", not " + Hex(previous));
      const int camera = head.camera;
      if (head.previousSameCamera != last[camera])
        Problem(v.path, where + "camera " + std::to_string(camera) + "'s chain links back to " +
                            Hex(head.previousSameCamera) + ", not " + Hex(last[camera]));
      // A forward link can be judged only when the camera's next record turns up. If camera 3 has
      // records at 0x1000 and then 0x1800, the first must name 0x1800, and a mismatch is reported
      // against the record at 0x1000.
      if (last[camera] != 0 && nextOf[camera] != at)
        Problem(v.path, "record at " + Hex(last[camera]) + ": camera " + std::to_string(camera) +
                            "'s chain links on to " + Hex(nextOf[camera]) + ", not " + Hex(at));
      last[camera] = at;
      nextOf[camera] = head.nextSameCamera;
      if (head.kind == uint8_t(RecordKind::Frame) && head.length >= kFrameFixedBytes) {
        tagSAVEPARAM sp;
        std::memcpy(&sp, record.data() + sizeof head, sizeof sp);
        // Adds up the fixed part, the data and, when flagged, the text header and text. The
        // lengths come from the file, hence 64 bits. The sum may be smaller than the record, whose
        // length is a multiple of kRecordAlign, but not larger.
        uint64_t used = kFrameFixedBytes + uint64_t(sp.dataLength);
        uint32_t textLength = 0;
        if (head.flags & kRecordHasText) {
          tagTEXT_HEADER th{};
          if (head.length >= kFrameFixedBytes + sizeof th)
            std::memcpy(&th, record.data() + kFrameFixedBytes, sizeof th);
          textLength = th.textLength;
          used += sizeof th + uint64_t(textLength);
        }
        if (sp.marker != kRecordMarker || sp.camera != camera || used > head.length ||
            sp.totalLength != uint64_t(sp.dataLength) + textLength ||
            !win::IsValidSystemTime(sp.time))
          Problem(v.path, where + "its frame header does not fit the record");
        const bool picture = sp.audio == 0;
        const bool key = picture && sp.keyFrame != 0;
        // A carried key frame does not belong to the time at which it stands in the volume, so no
        // minute table has to name it.
        const bool timed = picture && !(head.flags & kRecordCarriedKey);
        // A key picture names itself, another picture names its camera's latest key frame in this
        // volume, and sound names 0. A picture that comes before any key frame of its camera is
        // also expected to name 0.
        const uint32_t wantKey = key ? at : (picture ? lastKey[camera] : 0);
        if (head.keyFrame != wantKey)
          Problem(v.path, where + "names key frame " + Hex(head.keyFrame) + ", not " + Hex(wantKey));
        if (key) lastKey[camera] = at;
        // The second is capped at 59 to stay within the 60 entries of a minute table.
        v.frames[at] = {uint8_t(camera), timed, MinuteKey(sp.time),
                        uint8_t(std::min<int>(sp.time.wSecond, 59))};
        // Earliest and latest go by time, not by place: frames stored in the order 10:05, 10:04,
        // 10:06 give 10:04 and 10:06.
        const uint64_t time = TimeKey(sp.time);
        if (frames == 0 || time < first) first = time;
        if (frames == 0 || time > latest) latest = time;
        ++frames;
      } else if (head.kind == uint8_t(RecordKind::MinuteTable) && head.length == sizeof(MinuteTable)) {
        MinuteTable table;
        std::memcpy(&table, record.data(), sizeof table);
        const SYSTEMTIME t = TableMinute(table.info);
        if (table.info.camera != camera || !win::IsValidSystemTime(t))
          Problem(v.path, where + "minute table of another camera or no date");
        TableFact& fact = v.tables[at];
        fact = {uint8_t(camera), MinuteKey(t), table.info, {}};
        std::copy(std::begin(table.second), std::end(table.second), fact.seconds.begin());
      }
      previous = at;
      at += head.length;
    }
    // A camera's last record has no successor in this volume, so its forward link must be 0. The
    // loop above could not see this, as it judges a link only at the following record.
    for (int c = 0; c < kCameraCount; ++c)
      if (last[c] != 0 && nextOf[c] != 0)
        Problem(v.path, "record at " + Hex(last[c]) + ": camera " + std::to_string(c) +
                            "'s last record links on to " + Hex(nextOf[c]));
    if (h.lastRecord != previous)
      Problem(v.path, "the header names " + Hex(h.lastRecord) + " as the last record, not " +
                          Hex(previous));
    if (h.frames != frames)
      Problem(v.path, "the header counts " + std::to_string(h.frames) + " frames, the volume holds " +
                          std::to_string(frames));
    // A volume without frames has no times to compare and is passed over.
    if (frames && (TimeKey(h.firstFrame) != first || TimeKey(h.lastFrame) != latest))
      Problem(v.path, "the header's first or last frame time is not that of its frames");
    CheckTables(v);
    // Set even when problems were reported on the way: it means that the walk reached the
    // committed end, so an offset absent from frames or tables really has no such record. Clearing
    // stale day-index slots relies on this.
    v.trusted = true;
    report_.frames += frames;
  }

  // Every entry of a minute table names the camera's frame of that second,
  // and every picture frame is found from a table.
  void CheckTables(const VolumeFacts& v) {
    // Holds camera, minute and second instead of frame offsets, because a table has one entry for
    // a second that may hold many frames. With 25 pictures in second 12, one right entry covers
    // them all.
    std::set<std::tuple<int, uint64_t, int>> covered;
    for (const auto& [offset, table] : v.tables) {
      const auto& seconds = table.seconds;
      for (int s = 0; s < 60; ++s) {
        if (seconds[s] == 0) continue;
        auto frame = v.frames.find(seconds[s]);
        if (frame == v.frames.end() || frame->second.camera != table.camera ||
            frame->second.minuteKey != table.minuteKey || frame->second.second != s ||
            !frame->second.timed) {
          Problem(v.path, "minute table at " + Hex(offset) + ": second " + std::to_string(s) +
                              " names " + Hex(seconds[s]) + ", not a frame of camera " +
                              std::to_string(table.camera) + " at " +
                              MinuteText(table.minuteKey));
          continue;
        }
        covered.insert({table.camera, table.minuteKey, s});
      }
    }
    size_t missing = 0;
    uint32_t firstMissing = 0;
    for (const auto& [offset, frame] : v.frames) {
      if (!frame.timed || covered.count({frame.camera, frame.minuteKey, frame.second})) continue;
      // Only the first offset is kept, so a volume that lost a table gives one line with a count
      // instead of one line for each frame.
      if (missing++ == 0) firstMissing = offset;
    }
    if (missing)
      Problem(v.path, std::to_string(missing) + " picture frames (the first at " + Hex(firstMissing) +
                          ") are named by no minute table");
  }

  void CheckVolume(VolumeFacts& v) {
    File file = File::OpenRead(v.path);
    // A file that did not open gives -1 here and is caught by the failed read that follows.
    const int64_t size = file.Size();
    if (!file.ReadAt(0, &v.header, sizeof v.header)) {
      Problem(v.path, "no whole volume header");
      return;
    }
    const tagM4DATAHEADER& h = v.header;
    if (h.marker != kFileMarker || h.magic != kVolumeMagic || h.version != kVolumeLayoutVersion) {
      Problem(v.path, "not a volume header of this layout");
      return;
    }
    v.drive = h.drive;
    if (h.volume != v.number)
      Problem(v.path, "the header says volume " + std::to_string(h.volume));
    // The end is stored twice, once inverted, so that a half-written header shows: in 32 bits,
    // 0x1000 belongs with 0xffffefff. The walk and the cut in RepairVolumes both depend on this
    // value, so nothing further is read when the pair disagrees.
    if (h.committedCheck != ~h.committedEnd) {
      Problem(v.path, "the committed end " + Hex(h.committedEnd) +
                          " does not match its complement (a torn header)");
      return;
    }
    if (h.committedEnd < kFirstRecordOffset || int64_t(h.committedEnd) > size) {
      Problem(v.path, "the committed end " + Hex(h.committedEnd) + " lies outside the file");
      return;
    }
    // Extra bytes do not stop the check, because the walk ends at the committed end. A file of
    // 0x5000 bytes with its end at 0x4800 has 2048 bytes behind it.
    if (size > int64_t(h.committedEnd)) {
      v.bytesBehind = uint64_t(size) - h.committedEnd;
      Problem(v.path, std::to_string(v.bytesBehind) + " bytes behind the committed end " +
                          Hex(h.committedEnd) + " (a failed or unfinished write)");
    }
    // Sequence 0 marks a volume never recorded. With nothing to walk it counts as fully known, so
    // a day-index slot that names it is stale and may be cleared.
    if (h.sequence == 0) {
      if (h.committedEnd != kFirstRecordOffset) Problem(v.path, "records in a volume never recorded");
      v.trusted = true;
      return;
    }
    if ((h.flags & kVolumeSealed) && h.next.sequence == 0)
      Problem(v.path, "sealed without a link to the next volume");
    ++report_.volumes;
    CheckRecords(file, v);
  }

  void CheckDiskHeader(FolderFacts& f) {
    const fs::path path = f.folder / kDiskInfoName;
    File file = File::OpenRead(path);
    if (!file.ReadAt(0, &f.info, sizeof f.info)) {
      Problem(path, "missing or short");
      return;
    }
    if (f.info.marker != kRecordMarker) Problem(path, "no 0x0202 marker: readers skip the disk");
    // Stays false when the header cannot be read or carries another magic. Such a folder's volumes
    // are still walked, but its recording order is not checked and its open volume is not
    // recovered.
    f.ours = f.info.magic == kDiskMagic;
    if (!f.ours) return;
    // Slots count from 0, and volume 0 is no recording volume in these checks, so three slots
    // leave volumes 1 and 2 as the smallest ring.
    if (f.info.slots < 3) Problem(path, std::to_string(f.info.slots) + " slots: a ring of fewer than two volumes");
    if (f.info.oldest >= f.info.slots || f.info.newest >= f.info.slots)
      Problem(path, "oldest or newest volume outside the slots");
  }

  void CheckDiskOrder(FolderFacts& f) {
    if (!f.ours) return;
    const fs::path path = f.folder / kDiskInfoName;
    const VolumeFacts *oldest = nullptr, *newest = nullptr;
    for (const auto& v : f.volumes) {
      if (v.number >= f.info.slots) Problem(v.path, "beyond the disk's slots");
      if (v.header.sequence == 0 || v.number == 0) continue;
      // Age goes by recording sequence, not by volume number, because the ring reuses its files.
      // Volumes 1, 2 and 3 with sequences 7, 5 and 6 make volume 2 the oldest and volume 1 the
      // newest.
      if (!oldest || v.header.sequence < oldest->header.sequence) oldest = &v;
      if (!newest || v.header.sequence > newest->header.sequence) newest = &v;
    }
    if (newest && f.info.newest != newest->number)
      Problem(path, "names volume " + std::to_string(f.info.newest) + " newest, the newest is " +
                        std::to_string(newest->number));
    if (oldest && f.info.oldest != oldest->number)
      Problem(path, "names volume " + std::to_string(f.info.oldest) + " oldest, the oldest is " +
                        std::to_string(oldest->number));
  }

  // Volumes in recording order link to each other; only the newest is open.
  void CheckVolumeLinks(std::vector<FolderFacts>& folders) {
    // Filled from all folders together, so that a link can be followed to a volume on another
    // disk. Reach uses the same map later.
    std::map<uint32_t, const VolumeFacts*>& bySequence = bySequence_;
    for (auto& f : folders)
      for (auto& v : f.volumes) {
        if (!v.trusted || v.header.sequence == 0) continue;
        // The first volume with a sequence keeps the entry. A second one is reported and stays out
        // of the map, so links to that sequence lead to the first.
        auto [it, fresh] = bySequence.insert({v.header.sequence, &v});
        if (!fresh)
          Problem(v.path, "shares recording sequence " + std::to_string(v.header.sequence) +
                              " with " + it->second->path.string());
      }
    if (bySequence.empty()) return;
    const uint32_t newest = bySequence.rbegin()->first;
    for (const auto& [sequence, v] : bySequence) {
      const tagM4DATAHEADER& h = v->header;
      if (!(h.flags & kVolumeSealed) && sequence != newest)
        Problem(v->path, "not sealed, though later volumes were recorded");
      // Finds nothing when the link is empty, as sequence 0 is not entered, or when the next
      // volume has been recorded over. Both pass without a report here.
      auto next = bySequence.find(h.next.sequence);
      if ((h.flags & kVolumeSealed) && next != bySequence.end() &&
          (next->second->number != h.next.volume || next->second->header.previous.sequence != sequence))
        Problem(v->path, "its link to the next volume and that volume's link back disagree");
      for (const auto& [offset, table] : v->tables) {
        if (table.info.nextSequence == 0) continue;
        auto target = bySequence.find(table.info.nextSequence);
        if (target == bySequence.end()) continue;  // reused since
        auto continued = target->second->tables.find(table.info.nextOffset);
        // The continuation must stand in the named volume, at the named offset, for the same
        // camera and the same minute.
        if (target->second->number != table.info.nextVolume ||
            continued == target->second->tables.end() || continued->second.camera != table.camera ||
            continued->second.minuteKey != table.minuteKey)
          Problem(v->path, "minute table at " + Hex(offset) + " continues where no table of its minute is");
      }
    }
  }

  // Marks the tables a seek reaches from a slot's table: it and the tables
  // where its minute continues.
  void Reach(const VolumeFacts* v, uint32_t offset) {
    // The hop limit bounds one walk. A table already in reached_ also ends it, which stops loops
    // and avoids following a chain again that was joined midway.
    for (int hop = 0; hop < 64 && v; ++hop) {
      auto table = v->tables.find(offset);
      if (table == v->tables.end() || !reached_.insert({v, offset}).second) return;
      const MinuteTableInfo& info = table->second.info;
      if (info.nextSequence == 0) return;
      auto next = bySequence_.find(info.nextSequence);
      // A continuation that does not match is not marked, here or below, so its table shows up in
      // CheckReached unless another slot leads to it.
      if (next == bySequence_.end() || next->second->number != info.nextVolume) return;
      auto continued = next->second->tables.find(info.nextOffset);
      if (continued == next->second->tables.end() ||
          continued->second.camera != table->second.camera ||
          continued->second.minuteKey != table->second.minuteKey)
        return;
      v = next->second;
      offset = info.nextOffset;
    }
  }

  // Every used slot names a minute table of its camera and minute.
  void CheckDayIndexes(FolderFacts& f, bool repair) {
    for (uint32_t day : ListDayIndexes(f.folder)) {
      const SYSTEMTIME date = DayFromKey(day);
      const fs::path path = DayIndexPath(f.folder, date.wYear, date.wMonth, date.wDay);
      File file = File::OpenRead(path);
      tagDAYINDEXHEADER header{};
      std::vector<tagDAYINDEXENTRY> entries(kDayIndexEntries);
      // A file that did not open has size -1 and is reported as too short as well.
      if (file.Size() < int64_t(kDayIndexFileBytes) || !file.ReadAt(0, &header, sizeof header) ||
          !file.ReadAt(sizeof header, entries.data(), kDayIndexTableBytes)) {
        Problem(path, "shorter than a day index");
        continue;
      }
      if (header.marker != kFileMarker) Problem(path, "no 0x202 marker");
      if (DayKey(header.day) != day) Problem(path, "its header names another day");
      bool used = false, changed = false;
      for (int i = 0; i < kDayIndexEntries; ++i) {
        tagDAYINDEXENTRY& e = entries[i];
        // Either field at 0 makes the slot empty.
        if (e.used == 0 || e.volume == 0) continue;
        used = true;
        ++report_.daySlots;
        // Slots run by camera, then hour, then minute, so i is camera * kSlotsPerChannel + hour *
        // kSlotsPerHour + minute. The minute can come out as 60, a slot that belongs to no real
        // minute and is reported below when filled.
        const int camera = i / kSlotsPerChannel, hour = i % kSlotsPerChannel / kSlotsPerHour,
                  minute = i % kSlotsPerHour;
        SYSTEMTIME at = date;
        at.wHour = uint16_t(hour);
        at.wMinute = uint16_t(minute);
        const std::string slot = "slot of camera " + std::to_string(camera) + " at " +
                                 MinuteText(MinuteKey(at)) + ": ";
        if (minute == 60 || e.value < 1 || e.value > 99)
          Problem(path, slot + "unused slot or value " + std::to_string(e.value));
        // A slot names a volume of its own folder. Tables on other disks are found only through
        // the continuations that Reach follows.
        const VolumeFacts* v = f.Volume(e.volume);
        auto table = v ? v->tables.find(e.position) : decltype(v->tables.end()){};
        if (!v || !v->trusted || table == v->tables.end() || table->second.camera != camera ||
            table->second.minuteKey != MinuteKey(at)) {
          Problem(path, slot + "stale: volume " + std::to_string(e.volume) + " holds no table of " +
                            "that minute at " + Hex(e.position));
          // A slot is cleared only when its volume is absent or was walked to the end. If the walk
          // broke off, the table may lie beyond the break, so the slot is reported but kept.
          if (repair && (!v || v->trusted)) {
            e = {};
            changed = true;
            report_.repairs.push_back(path.string() + ": cleared the stale " + slot.substr(0, slot.size() - 2));
          }
          continue;
        }
        Reach(v, e.position);
      }
      if (used && header.holdsEntries == 0) Problem(path, "holds slots but says it holds none");
      if (changed) {
        File out = File::OpenWrite(path);
        // Writes back the whole table of entries behind the header, which keeps its bytes.
        out.WriteAt(sizeof header, entries.data(), kDayIndexTableBytes);
        out.Sync();
      }
    }
  }

  // Every minute table is reached from its day-index slot.
  void CheckReached(FolderFacts& f, bool repair) {
    size_t missing = 0;
    std::string first;
    std::vector<DayIndexUpdate> updates;
    std::vector<const VolumeFacts*> order;
    for (const auto& v : f.volumes)
      if (v.trusted && v.header.sequence != 0) order.push_back(&v);
    // Puts the updates in recording order: volumes by sequence, and within a volume by offset, as
    // the map yields them.
    std::sort(order.begin(), order.end(), [](auto* a, auto* b) {
      return a->header.sequence < b->header.sequence;
    });
    for (const VolumeFacts* v : order)
      for (const auto& [offset, table] : v->tables) {
        // The slot that led here may be on another disk, which is why the day indexes of all
        // folders are read before the first call of this method.
        if (reached_.count({v, offset})) continue;
        if (missing++ == 0)
          first = v->path.filename().string() + " at " + Hex(offset) + ", camera " +
                  std::to_string(table.camera) + " " + MinuteText(table.minuteKey);
        const SYSTEMTIME t = MinuteFromKey(table.minuteKey);
        updates.push_back({DayKey(t), table.camera, uint8_t(t.wHour), uint8_t(t.wMinute), v->number,
                           offset, 1});
      }
    if (missing == 0) return;
    Problem(f.folder, std::to_string(missing) +
                          " minute tables are reached from no day-index slot (the first: " + first +
                          ")");
    if (repair) {
      DayIndexWriter writer;
      std::vector<uint32_t> newDays;
      // The repair is noted only when the entries were both applied and synced.
      if (writer.Apply(f.folder, updates, newDays) && writer.Sync())
        report_.repairs.push_back(f.folder.string() + ": entered " + std::to_string(missing) +
                                  " minute tables in the day indexes");
    }
  }


 private:
  CheckReport& report_;
  std::map<uint32_t, const VolumeFacts*> bySequence_;
  std::set<std::pair<const VolumeFacts*, uint32_t>> reached_;
};

std::vector<FolderFacts> Gather(Checker& checker, const std::vector<fs::path>& folders) {
  std::vector<FolderFacts> out;
  for (const fs::path& folder : folders) {
    FolderFacts f;
    f.folder = folder;
    checker.CheckDiskHeader(f);
    std::error_code ec;
    for (const auto& item : fs::directory_iterator(folder, ec)) {
      const std::string name = item.path().filename().string();
      // A volume's name is M4DATA, five more characters and .DAT, 6 + 5 + 4 = 15 in all. This
      // passes over the disk header and other files in the folder.
      if (name.size() != 15 || name.compare(0, 6, "M4DATA") != 0 || name.compare(11, 4, ".DAT") != 0)
        continue;
      auto number = VolumeNumberFromPath(name);
      if (!number) continue;
      VolumeFacts v;
      v.path = item.path();
      v.number = *number;
      f.volumes.push_back(std::move(v));
    }
    // A folder that cannot be listed still gets its entry, with the volumes found until then.
    if (ec) checker.Problem(folder, "cannot be listed (" + ec.message() + ")");
    // A directory is listed in no fixed order; sorting by number gives the reports a steady one.
    std::sort(f.volumes.begin(), f.volumes.end(),
              [](const VolumeFacts& a, const VolumeFacts& b) { return a.number < b.number; });
    out.push_back(std::move(f));
  }
  // Volumes are walked once they have their final place in memory.
  for (auto& f : out)
    for (auto& v : f.volumes) checker.CheckVolume(v);
  return out;
}

// The writer's own recovery for the volume a disk was writing, and cuts
// behind finished volumes.
void RepairVolumes(std::vector<FolderFacts>& folders, CheckReport& report) {
  for (auto& f : folders)
    for (auto& v : f.volumes) {
      if (v.header.sequence == 0) continue;
      if (!(v.header.flags & kVolumeSealed)) {
        // An open volume is recovered only where the disk header names it as the newest. Any other
        // unsealed volume is left as it was found.
        if (!f.ours || v.number != f.info.newest) continue;
        VolumeAppender appender;
        std::vector<DayIndexUpdate> updates;
        // Recovery also gives the day-index updates that go with the volume. They are applied once
        // the appender has closed.
        if (!appender.Recover(v.path, updates)) continue;
        appender.Close();
        DayIndexWriter writer;
        std::vector<uint32_t> newDays;
        writer.Apply(f.folder, updates, newDays);
        writer.Sync();
        report.repairs.push_back(v.path.string() + ": recovered behind its last whole record");
      } else if (v.bytesBehind != 0 && v.header.committedCheck == ~v.header.committedEnd) {
        File file = File::OpenWrite(v.path);
        if (file.Truncate(v.header.committedEnd) && file.Sync())
          report.repairs.push_back(v.path.string() + ": cut " + std::to_string(v.bytesBehind) +
                                   " bytes behind its committed end");
      }
    }
}

CheckReport CheckOnce(const std::vector<fs::path>& folders, bool repairDays) {
  CheckReport report;
  // A checker serves one set of facts: bySequence_ and reached_ point into the volumes gathered
  // below and would mix passes if it were used again.
  Checker checker(report);
  std::vector<FolderFacts> facts = Gather(checker, folders);
  for (auto& f : facts) checker.CheckDiskOrder(f);
  checker.CheckVolumeLinks(facts);
  for (auto& f : facts) checker.CheckDayIndexes(f, repairDays);
  for (auto& f : facts) checker.CheckReached(f, repairDays);
  return report;
}

}  // namespace

// Gives the data folders of the disks in the list, for use with CheckStore. What is wrong with the
// list itself goes into the caller's report.
std::vector<fs::path> ListedDiskFolders(CheckReport& report) {
  std::vector<fs::path> folders;
  const fs::path path = DiskListFile();
  File file = File::OpenRead(path);
  tagDBINFOHEADER header{};
  if (!file.ReadAt(0, &header, sizeof header)) {
    report.problems.push_back(path.string() + ": missing or short");
    return folders;
  }
  if (header.magic != kDiskListMagic) report.problems.push_back(path.string() + ": not our disk list");
  // The count is bounded before the loop relies on it. A wrong magic or file size, by contrast, is
  // only reported and the records are still read.
  if (header.diskCount == 0 || header.diskCount > uint32_t(kMaxListedDisks)) {
    report.problems.push_back(path.string() + ": " + std::to_string(header.diskCount) + " disks");
    return folders;
  }
  if (file.Size() != int64_t(sizeof header + header.diskCount * sizeof(tagDISKINFO)))
    report.problems.push_back(path.string() + ": its size is not that of " +
                              std::to_string(header.diskCount) + " disks");
  for (uint32_t i = 0; i < header.diskCount; ++i) {
    tagDISKINFO info{};
    if (!file.ReadAt(sizeof header + i * sizeof info, &info, sizeof info) ||
        info.marker != kRecordMarker || !std::isalpha(static_cast<unsigned char>(info.drive))) {
      report.problems.push_back(path.string() + ": disk record " + std::to_string(i) + " is not valid");
      // One bad record does not end the list: with three disks and the second record invalid, the
      // first and third folders are returned.
      continue;
    }
    folders.push_back(DriveDataFolder(info.drive));
  }
  return folders;
}

CheckReport CheckStore(const std::vector<fs::path>& folders, bool repair) {
  if (!repair) return CheckOnce(folders, false);
  // Volumes first, then the day indexes against the repaired volumes.
  CheckReport repaired;
  {
    Checker checker(repaired);
    // This pass only supplies the facts for RepairVolumes. Its problems are dropped, since the
    // repairs may change the files they describe.
    std::vector<FolderFacts> facts = Gather(checker, folders);
    RepairVolumes(facts, repaired);
  }
  // Walks everything again, because recovered volumes may now hold other records and tables than
  // the first pass saw.
  CheckReport days = CheckOnce(folders, true);
  // Reads the store once more so that the problems and counts returned describe its state after
  // the repairs. The notes of both repair steps are then attached, volumes first.
  CheckReport after = CheckOnce(folders, false);
  after.repairs = std::move(repaired.repairs);
  after.repairs.insert(after.repairs.end(), days.repairs.begin(), days.repairs.end());
  return after;
}

}  // namespace recstore
