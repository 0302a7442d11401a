#pragma once
// Housekeeping of the folders the scheduled jobs make under a target root:
// the overwrite rule frees the oldest "AB" folder when the target is full.

#include <filesystem>
#include <string>
#include <string_view>

namespace archiver {

// True when the folder holds any entry.
bool FolderHasEntries(const std::filesystem::path& folder);

// A name the scheduled jobs make: "AB", eight date digits, "_", six time
// digits, optionally "_", two digits, "_" and a drive letter.
bool IsBackupFolderName(std::string_view name);

// The name of the oldest (by its stamp) non-empty backup folder directly under
// the root; false when there is none. Other folders are never taken.
bool FindOldestBackupFolder(const std::filesystem::path& root, std::string* name);

// Removes the folder and everything below it; links are removed, never
// followed. True only when the folder is gone.
bool DeleteFolder(const std::filesystem::path& folder);

}  // namespace archiver
