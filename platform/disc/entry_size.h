#pragma once
// Entries of a burn list: whether a path names a folder and how many bytes
// it holds. Paths are Windows-style ("D:\M4DATA\x.DAT") or native. Sizes and
// sums are 64-bit: a file over 4 GiB counts whole.

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace disc {

std::filesystem::path NativeEntryPath(std::string_view path);

// True when the path names an existing folder.
bool IsFolder(std::string_view path);

// A folder: the sizes of every file below it, subfolders included; a file:
// its size, 0 when it cannot be opened for reading.
uint64_t GetEntrySize(std::string_view path);

}  // namespace disc
