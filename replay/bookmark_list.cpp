/*
 * Gathers the bookmarks of all disk folders into one list, writes that list back disk by disk, and
 * adds single bookmarks directly to a disk's file. Load decides which disks Save may rewrite, so
 * it has to run before Save. AddBookmark works on the file alone, and a list already loaded does
 * not show the new record until the next Load.
 */
#include "replay/bookmark_list.h"

#include <ctime>
#include <optional>

namespace replay {

namespace bm = dvr::bookmarks;

namespace {

constexpr uint16_t kFrameMarker = 0x0202;

// Time and camera take no part: the position on disk alone identifies a frame.
bool SamePlace(const tagBOOKMARK& a, const tagBOOKMARK& b) {
  return a.disk == b.disk && a.position1 == b.position1 && a.position2 == b.position2;
}

}  // namespace

// Times at or before the start of 1970 also give 0, so callers can treat anything below 1 as
// unusable.
long long LocalSeconds(const win::SYSTEMTIME& time) {
  const std::optional<std::time_t> seconds = win::TimeTFromSystemTime(time);
  return seconds && *seconds > 0 ? static_cast<long long>(*seconds) : 0;
}

void CBookmarkList::Load(EnginePort& engine) {
  // Both members are emptied before the open check, so after a Load on a closed database Save has
  // no files to write.
  records_.clear();
  writable_.clear();
  if (!engine.IsOpen()) return;
  const int disks = engine.GetDiskCount();
  for (int disk = 0; disk < disks; ++disk) {
    // A disk whose first day is unknown keeps all its records.
    win::SYSTEMTIME first{};
    // -1 means no first day is known and turns the filter off. 0 means the day is known but
    // unusable, and then the disk's records are all dropped.
    const long long threshold = engine.GetFirstDay(disk, first) ? LocalSeconds(first) : -1;
    const std::string folder = engine.GetDiskFolder(disk);
    if (folder.empty()) continue;
    const bm::BookmarkRead read = bm::ReadBookmarkFile(bm::BookmarkPathOfWindowsFolder(folder));
    // A missing file may be created by Save. An unreadable file, or one with another marker, never
    // enters the set and so is not overwritten.
    if (read.status == bm::ReadStatus::kMissing) writable_.insert(disk);
    if (read.status != bm::ReadStatus::kRead || read.marker != bm::kBookmarkMarker) continue;
    writable_.insert(disk);
    for (tagBOOKMARK record : read.records) {
      const long long t = LocalSeconds(record.time);
      if (threshold >= 0 && (threshold < 1 || t < 1 || t < threshold)) continue;
      // Save sorts records into files by this index, so it must be the disk's present one.
      record.disk = disk;
      records_.push_back(record);
    }
  }
}

bool CBookmarkList::Save(EnginePort& engine) const {
  if (!engine.IsOpen()) return false;
  bool ok = true;
  // A disk with no records left is still written, which is how deleting its last bookmark reaches
  // the file.
  for (const int disk : writable_) {
    const std::string folder = engine.GetDiskFolder(disk);
    if (folder.empty()) continue;
    std::vector<tagBOOKMARK> own;
    for (const tagBOOKMARK& record : records_) {
      if (record.disk == disk) own.push_back(record);
    }
    // The write stands before "&& ok" so that one failure does not keep the remaining disks from
    // being written.
    ok = bm::WriteBookmarkFile(bm::BookmarkPathOfWindowsFolder(folder), own) && ok;
  }
  return ok;
}

AddResult AddBookmark(EnginePort& engine, const recstore::tagSAVEPARAM& header,
                      const recstore::tagDB_DATA_POS& place) {
  if (!engine.IsOpen()) return AddResult::kNotOpen;
  if (header.marker != kFrameMarker || header.camera >= 32) return AddResult::kNoFrame;
  const std::string folder = engine.GetDiskFolder(static_cast<int>(place.disk));
  if (folder.empty()) return AddResult::kFailed;
  const std::filesystem::path file = bm::BookmarkPathOfWindowsFolder(folder);
  const bm::BookmarkRead read = bm::ReadBookmarkFile(file);
  // Only an unreadable file ends the call here; a missing one goes on to the write.
  if (read.status == bm::ReadStatus::kUnreadable) return AddResult::kFailed;
  tagBOOKMARK record{};
  record.time = header.time;
  record.camera = header.camera;
  record.disk = static_cast<int32_t>(place.disk);
  record.position1 = place.volume;
  record.position2 = place.position;
  std::vector<tagBOOKMARK> records = read.records;
  for (const tagBOOKMARK& existing : records) {
    if (SamePlace(existing, record)) return AddResult::kDuplicate;
  }
  records.push_back(record);
  return bm::WriteBookmarkFile(file, records) ? AddResult::kAdded : AddResult::kFailed;
}

}  // namespace replay
