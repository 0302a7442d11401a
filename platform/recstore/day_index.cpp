/*
 * Keeps the slots that lead from a day, camera and minute to a minute table in a volume file. The
 * writer takes updates in order, finds the day's file through a small cache of open files and
 * changes one slot at a time; Sync then brings the changed files still in that cache to the disk.
 * Before a volume is reused, its slots are moved on to a later volume where the recording
 * continues, or emptied. The reading functions at the end open the files themselves and share no
 * state with the writer.
 */
#include "platform/recstore/day_index.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <system_error>

#include "platform/recstore/time_util.h"
#include "platform/recstore/volume_format.h"

namespace recstore {

// The pointer returned points into open_, so it holds only until the next Get, ClearVolume or
// CloseAll.
DayIndexWriter::OpenDay* DayIndexWriter::Get(const fs::path& folder, uint32_t day) {
  for (auto& open : open_)
    if (open.day == day && open.folder == folder) return &open;
  if (open_.size() >= 4) open_.erase(open_.begin());
  OpenDay entry;
  entry.folder = folder;
  entry.day = day;
  const SYSTEMTIME date = DayFromKey(day);
  const fs::path path = DayIndexPath(folder, date.wYear, date.wMonth, date.wDay);
  entry.file = File::OpenRead(path);
  tagDAYINDEXHEADER header{};
  if (entry.file.Size() < int64_t(kDayIndexFileBytes) ||
      !entry.file.ReadAt(0, &header, sizeof header) || header.marker != kFileMarker) {
    // A new day's file appears whole: made beside, synced, renamed.
    header = {};
    header.marker = kFileMarker;
    header.day = date;
    std::vector<uint8_t> bytes(kDayIndexFileBytes, 0);
    std::memcpy(bytes.data(), &header, sizeof header);
    if (!ReplaceFile(path, bytes.data(), bytes.size())) return nullptr;
  }
  entry.file = File::OpenWrite(path);
  if (!entry.file.IsOpen()) return nullptr;
  // For a file just made the header was zeroed above, so this starts false and the first slot
  // written sets the flag in the file.
  entry.holds = header.holdsEntries != 0;
  open_.push_back(std::move(entry));
  return &open_.back();
}

bool DayIndexWriter::Apply(const fs::path& folder, const std::vector<DayIndexUpdate>& updates,
                           std::vector<uint32_t>& newDays) {
  bool ok = true;
  for (const DayIndexUpdate& u : updates) {
    OpenDay* day = Get(folder, u.dayKey);
    if (!day) {
      ok = false;
      continue;
    }
    const uint64_t at = DayIndexOffset(DayIndexEntry(u.camera, u.hour, u.minute));
    tagDAYINDEXENTRY entry{};
    day->file.ReadAt(at, &entry, sizeof entry);
    // An empty slot takes the whole update. A value of 0 is stored as 1, so a slot in use never
    // carries 0.
    if (entry.used == 0 || entry.volume == 0) {
      entry.volume = u.volume;
      entry.position = u.tableOffset;
      entry.value = std::max<uint32_t>(u.value, 1);
      entry.used = 1;
    } else if (u.value > entry.value) {
      // With volume 3 and value 1 in the slot, an update of volume 4 and value 2 leaves volume 3
      // and stores value 2.
      entry.value = u.value;  // the slot keeps pointing at the minute's first table
    } else {
      continue;
    }
    ok = day->file.WriteAt(at, &entry, sizeof entry) && ok;
    day->dirty = true;
    // ReadDayEntries turns away a day whose flag is 0, so the flag must follow the first slot. The
    // day's key is reported only on this change from empty to holding.
    if (!day->holds) {
      const uint32_t holds = 1;
      if (day->file.WriteAt(offsetof(tagDAYINDEXHEADER, holdsEntries), &holds, 4)) {
        day->holds = true;
        newDays.push_back(u.dayKey);
      }
    }
  }
  return ok;
}

namespace {

// A volume of 0 means that the table does not continue anywhere.
struct Continuation {
  uint32_t volume = 0;
  uint32_t offset = 0;
};

// Where the minute tables of a volume about to be reused continue in a later
// volume of the same folder, so that their day-index slots can follow.
class ContinuationFinder {
 public:
  // Reads the volume's old contents, so it has to be used before the file is overwritten.
  ContinuationFinder(const fs::path& folder, uint32_t volume)
      : folder_(folder), file_(File::OpenRead(VolumePath(folder, volume))) {
    tagM4DATAHEADER header{};
    if (file_.ReadAt(0, &header, sizeof header)) sequence_ = header.sequence;
  }

  // Follows the link stored in a minute table. The table must carry the low byte of the volume's
  // own sequence (0x105 matches the tag 0x05), which rules out most records left from an earlier
  // use of the file.
  Continuation Of(uint32_t tableOffset) {
    MinuteTable table{};
    if (!file_.ReadAt(tableOffset, &table, sizeof table) || table.head.magic != kRecordMagic ||
        table.head.kind != uint8_t(RecordKind::MinuteTable) ||
        table.head.sequenceTag != uint8_t(sequence_) || table.info.nextSequence == 0)
      return {};
    // A later volume's header is read once and kept, as many tables link to the same one. An
    // unreadable header counts as sequence 0, which cannot match because nextSequence is not 0
    // here.
    auto known = sequences_.find(table.info.nextVolume);
    if (known == sequences_.end()) {
      tagM4DATAHEADER next{};
      File file = File::OpenRead(VolumePath(folder_, table.info.nextVolume));
      known = sequences_
                  .insert({table.info.nextVolume,
                           file.ReadAt(0, &next, sizeof next) ? next.sequence : 0})
                  .first;
    }
    // A link noted for sequence 7 is dropped when that volume now carries 9: it was reused since.
    // A link back into this volume's own sequence is dropped too, as the slot would still point at
    // what is being cleared.
    if (known->second != table.info.nextSequence || known->second == sequence_) return {};
    return {table.info.nextVolume, table.info.nextOffset};
  }

 private:
  fs::path folder_;
  File file_;
  uint32_t sequence_ = 0;
  std::map<uint32_t, uint32_t> sequences_;  // volume number -> its sequence
};

}  // namespace

bool DayIndexWriter::Sync() {
  bool ok = true;
  for (auto& open : open_) {
    if (open.dirty) ok = open.file.Sync() && ok;
    open.dirty = false;
  }
  return ok;
}

bool DayIndexWriter::ClearVolume(const fs::path& folder, uint32_t volume, uint32_t from,
                                 uint32_t to, std::vector<uint32_t>& emptiedDays) {
  bool ok = true, removed = false;
  ContinuationFinder continuations(folder, volume);
  std::vector<tagDAYINDEXENTRY> table(kDayIndexEntries);
  for (uint32_t day : ListDayIndexes(folder)) {
    if (from != 0 && (day < from || day > to)) continue;
    const SYSTEMTIME date = DayFromKey(day);
    const fs::path path = DayIndexPath(folder, date.wYear, date.wMonth, date.wDay);
    File file = File::OpenWrite(path);
    if (!file.ReadAt(sizeof(tagDAYINDEXHEADER), table.data(), kDayIndexTableBytes)) {
      ok = ok && file.IsOpen();
      continue;
    }
    bool changed = false, inUse = false;
    // inUse is worked out over the whole table, counting slots of other volumes as well as those
    // moved on, because it decides whether the day's file may be deleted.
    for (auto& entry : table) {
      if (entry.used != 0 && entry.volume == volume) {
        const Continuation next = continuations.Of(entry.position);
        if (next.volume != 0) {
          entry.volume = next.volume;
          entry.position = next.offset;
          inUse = true;
        } else {
          entry = {};
        }
        changed = true;
      } else if (entry.used != 0 && entry.volume != 0) {
        inUse = true;
      }
    }
    if (!inUse) {
      std::error_code ec;
      // The cached handle has to go before the file does; otherwise a later Get would hand it out
      // and new slots would go into a deleted file.
      open_.erase(std::remove_if(open_.begin(), open_.end(),
                                 [&](const OpenDay& d) { return d.day == day && d.folder == folder; }),
                  open_.end());
      file.Close();
      if (fs::remove(path, ec)) {
        removed = true;
        emptiedDays.push_back(day);
      } else {
        ok = false;
      }
    } else if (changed) {
      ok = file.WriteAt(sizeof(tagDAYINDEXHEADER), table.data(), kDayIndexTableBytes) &&
           file.Sync() && ok;
    }
  }
  // One folder sync after the loop covers all the deletions.
  if (removed) ok = SyncFolder(folder) && ok;
  return ok;
}

std::vector<uint32_t> ListDayIndexes(const fs::path& folder) {
  std::vector<uint32_t> days;
  std::error_code ec;
  // A folder that cannot be opened gives an empty list, and names that are not day indexes are
  // passed over.
  for (const auto& item : fs::directory_iterator(folder, ec)) {
    auto day = DayFromIndexName(item.path().filename().string());
    if (day) days.push_back(DayKey(*day));
  }
  std::sort(days.begin(), days.end());
  return days;
}

bool ReadDayEntries(const fs::path& folder, uint32_t day, int first, int count,
                    tagDAYINDEXENTRY* out) {
  // A range that reaches outside the day's table is refused whole, not shortened.
  if (first < 0 || count < 0 || first + count > kDayIndexEntries) return false;
  const SYSTEMTIME date = DayFromKey(day);
  File file = File::OpenRead(DayIndexPath(folder, date.wYear, date.wMonth, date.wDay));
  tagDAYINDEXHEADER header{};
  if (!file.ReadAt(0, &header, sizeof header) || header.marker != kFileMarker ||
      header.holdsEntries == 0)
    return false;
  return file.ReadAt(DayIndexOffset(first), out, size_t(count) * sizeof(tagDAYINDEXENTRY));
}

}  // namespace recstore
