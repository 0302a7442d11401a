#pragma once
// The day indexes "%04d%02d%02d.tbl" of a disk folder: the writer's side
// (slots pointed at camera-minute tables, cleared when a volume is reused)
// and the reader's side (entries of a day, the days a folder holds).

#include <cstdint>
#include <filesystem>
#include <vector>

#include "platform/recstore/disk_files.h"
#include "platform/recstore/file_io.h"
#include "platform/recstore/volume_appender.h"

namespace recstore {

class DayIndexWriter {
 public:
  // Writes the updates into the folder's day indexes, creating a day's file
  // at its full size when it is first needed. Day keys that began to hold
  // recordings go to newDays. False when a file could not be written.
  bool Apply(const fs::path& folder, const std::vector<DayIndexUpdate>& updates,
             std::vector<uint32_t>& newDays);
  // Clears every slot that points into the volume, in the days from..to
  // (every day of the folder when from is 0); a day left with no slot in use
  // is deleted and its key goes to emptiedDays. Synced before it returns, so
  // that no slot outlives the recording it named. False when a day could not
  // be cleared.
  bool ClearVolume(const fs::path& folder, uint32_t volume, uint32_t from, uint32_t to,
                   std::vector<uint32_t>& emptiedDays);
  // The slots written since the last call reach the disk.
  bool Sync();
  void CloseAll() { open_.clear(); }

 private:
  struct OpenDay {
    fs::path folder;
    uint32_t day = 0;
    File file;
    bool holds = false;
    bool dirty = false;
  };
  OpenDay* Get(const fs::path& folder, uint32_t day);
  std::vector<OpenDay> open_;
};

// Day keys (yyyymmdd) of the folder's day-index names, ascending; the files
// are not opened.
std::vector<uint32_t> ListDayIndexes(const fs::path& folder);
// The entries [first, first + count) of a day, when the day's file exists,
// carries the marker and holds recordings.
bool ReadDayEntries(const fs::path& folder, uint32_t day, int first, int count,
                    tagDAYINDEXENTRY* out);

}  // namespace recstore
