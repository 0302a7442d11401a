/*
 * Keeps one folder's bookmark list between Load and Save.
 */
#include "common/bookmarks/search_bookmarks.h"

namespace dvr::bookmarks {

bool CBookmarkFile::Load(const std::filesystem::path& folder) {
  file_ = BookmarkPath(folder);
  BookmarkRead read = ReadBookmarkFile(file_);
  // A missing file still counts as writable, so the first Save can create it.
  writable_ = read.status != ReadStatus::kUnreadable;
  records_ = std::move(read.records);
  return writable_;
}

bool CBookmarkFile::Save() const {
  if (file_.empty() || !writable_) return false;
  return WriteBookmarkFile(file_, records_);
}

}  // namespace dvr::bookmarks
