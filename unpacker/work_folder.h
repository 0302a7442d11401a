#pragma once
// The private folder a package is unpacked into: a new one for every run,
// made with mkdtemp (mode 0700) in $XDG_RUNTIME_DIR when that is a folder of
// ours that only we may enter, else in the temporary folder. Deleting it
// removes symbolic links inside it, never what they point to.

#include <filesystem>
#include <optional>
#include <string>

namespace unpacker {

// `runtimeFolder`: $XDG_RUNTIME_DIR as the program found it at its start
// (empty when unset). Nullopt when no folder could be made.
std::optional<std::filesystem::path> MakeWorkFolder(const std::string& runtimeFolder);

// Removes the folder and everything in it; true when the folder itself
// went (false when it was not there or could not be removed).
bool DeleteFolderTree(const std::filesystem::path& folder);

}  // namespace unpacker
