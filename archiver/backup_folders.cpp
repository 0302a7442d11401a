/*
 * Finds and removes dated backup folders. FindOldestBackupFolder looks at the direct children of a
 * root, lets through only real, non-empty directories whose names pass IsBackupFolderName, and
 * gives back a bare name. DeleteFolder takes a full path, so a caller has to join the two.
 */
#include "archiver/backup_folders.h"

#include <cctype>
#include <system_error>

namespace archiver {
namespace fs = std::filesystem;
namespace {

bool Digits(std::string_view text) {
  for (char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

}  // namespace

bool FolderHasEntries(const fs::path& folder) {
  // A missing or unreadable folder gives false, the same as an empty one.
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  return !ec && it != fs::directory_iterator();
}

bool IsBackupFolderName(std::string_view name) {
  // The length test comes first, so the fixed positions read below exist: AB20240131_235959 has 17
  // characters, AB20240131_235959_01_C has 22.
  if (name.size() != 17 && name.size() != 22) return false;
  if (name.substr(0, 2) != "AB" || !Digits(name.substr(2, 8)) || name[10] != '_' ||
      !Digits(name.substr(11, 6)))
    return false;
  if (name.size() == 17) return true;
  return name[17] == '_' && Digits(name.substr(18, 2)) && name[20] == '_' &&
         std::isalpha(static_cast<unsigned char>(name[21]));
}

bool FindOldestBackupFolder(const fs::path& root, std::string* name) {
  std::error_code ec;
  bool found = false;
  std::string best;
  for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string candidate = it->path().filename().string();
    if (!IsBackupFolderName(candidate) || it->is_symlink(ec) || !it->is_directory(ec) ||
        !FolderHasEntries(it->path()))
      continue;
    // The stamp's fourteen digits, date first, order the folders in time.
    const std::string stamp = candidate.substr(2, 8) + candidate.substr(11, 6);
    const std::string bestStamp = found ? best.substr(2, 8) + best.substr(11, 6) : "";
    // On equal stamps the smaller name wins, so the result does not depend on the directory's
    // listing order.
    if (!found || stamp < bestStamp || (stamp == bestStamp && candidate < best)) {
      best = candidate;
      found = true;
    }
  }
  if (found && name) *name = best;
  return found;
}

bool DeleteFolder(const fs::path& folder) {
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(folder, ec);
  // symlink_status looks at the path itself, so a link to a folder is refused here.
  if (ec || !fs::is_directory(status)) return false;
  // remove_all removes links themselves and does not descend through them.
  fs::remove_all(folder, ec);
  return !fs::exists(fs::symlink_status(folder, ec));
}

}  // namespace archiver
