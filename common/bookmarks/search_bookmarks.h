#pragma once
// CBookmarkFile: the search program's side of a database folder's
// "bookmark.dat": every record the file holds (no date filter, any header
// marker), a missing file read as an empty list, records added at the end,
// and the file written anew with the marker, the count and the records in
// list order. A file that exists but cannot be read is never overwritten.

#include <filesystem>
#include <vector>

#include "common/bookmarks/bookmark_file.h"

namespace dvr::bookmarks {

class CBookmarkFile {
 public:
  // Reads the folder's file; false, and an empty list that Save refuses to
  // write, when a file is there but cannot be read.
  bool Load(const std::filesystem::path& folder);
  void Add(const tagBOOKMARK& record) { records_.push_back(record); }
  // Writes the list to the folder last loaded; false when nothing was
  // loaded, the loaded file was unreadable, or the write failed.
  bool Save() const;
  const std::vector<tagBOOKMARK>& records() const { return records_; }

 private:
  std::filesystem::path file_;
  bool writable_ = false;
  std::vector<tagBOOKMARK> records_;
};

}  // namespace dvr::bookmarks
