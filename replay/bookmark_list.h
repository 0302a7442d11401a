#pragma once
// The bookmarks of the open database: each disk folder's "bookmark.dat"
// loaded into one list (a disk's index replaces the one its file records),
// records older than their disk's first recorded day left out, and written
// back after a deletion to the files that loaded. Adding writes straight
// into the file of the disk that holds the frame.

#include <cstddef>
#include <set>
#include <vector>

#include "common/bookmarks/bookmark_file.h"
#include "platform/recstore/records.h"
#include "replay/engine_port.h"

namespace replay {

using dvr::bookmarks::tagBOOKMARK;

class CBookmarkList {
 public:
  // Nothing when the database is closed or gives no disks.
  void Load(EnginePort& engine);
  const std::vector<tagBOOKMARK>& records() const { return records_; }
  // The records as the list now orders them (after a sort or a deletion).
  void SetRecords(std::vector<tagBOOKMARK> records) { records_ = std::move(records); }
  // Rewrites the file of every disk whose file loaded (or had none) with its
  // records in list order; a file that failed to load, or held another
  // marker, stays as it is. False when a write failed.
  bool Save(EnginePort& engine) const;

 private:
  std::vector<tagBOOKMARK> records_;
  std::set<int> writable_;  // disks whose files may be rewritten
};

enum class AddResult {
  kAdded,
  kNotOpen,     // no database: nothing happens
  kNoFrame,     // no frame with a valid header (or a camera outside 0..31): skin text 65
  kDuplicate,   // that frame is bookmarked already: skin text 72
  kFailed,      // no folder for the disk, or its file could not be read or written
};
// Appends the frame to its disk's file: the records read (never more than
// the file holds) plus this one.
AddResult AddBookmark(EnginePort& engine, const recstore::tagSAVEPARAM& header,
                      const recstore::tagDB_DATA_POS& place);

// Seconds since 1970 of a local time; 0 when it is no valid time.
long long LocalSeconds(const win::SYSTEMTIME& time);

}  // namespace replay
