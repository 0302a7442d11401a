/*
 * Chooses a base directory, creates a uniquely named folder in it and later deletes that tree,
 * reporting filesystem failures through the return values.
 */
#include "unpacker/work_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace unpacker {

namespace fs = std::filesystem;

namespace {

constexpr const char* kFolderPrefix = "AVI_EXTRACT-";

// A folder of this user that nobody else may write into or enter.
bool IsPrivateFolder(const std::string& folder) {
  struct stat s {};
  // lstat does not follow links, so a symlink is refused; mode 0700 passes, 0750 fails.
  return !folder.empty() && ::lstat(folder.c_str(), &s) == 0 && S_ISDIR(s.st_mode) &&
         s.st_uid == ::getuid() && (s.st_mode & 0077) == 0;
}

}  // namespace

std::optional<fs::path> MakeWorkFolder(const std::string& runtimeFolder) {
  std::error_code ec;
  const fs::path base =
      IsPrivateFolder(runtimeFolder) ? fs::path(runtimeFolder) : fs::temp_directory_path(ec);
  if (ec) return std::nullopt;
  std::string name = (base / (std::string(kFolderPrefix) + "XXXXXX")).string();
  // mkdtemp replaces the X's in place, so name must be writable.
  if (::mkdtemp(name.data()) == nullptr) return std::nullopt;
  return fs::path(name);
}

bool DeleteFolderTree(const fs::path& folder) {
  std::error_code ec;
  if (!fs::is_directory(fs::symlink_status(folder, ec))) return false;
  fs::remove_all(folder, ec);  // links are removed, not followed
  // Test ec first: the symlink_status call overwrites it.
  return !ec && !fs::exists(fs::symlink_status(folder, ec));
}

}  // namespace unpacker
