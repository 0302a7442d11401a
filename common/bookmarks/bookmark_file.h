#pragma once
// "bookmark.dat": the bookmarks kept in each disk folder of a recorded-video
// database. Little-endian, no padding: the marker 514 (u32), the number of
// records (u32), then 32-byte records (tagBOOKMARK): the frame's SYSTEMTIME,
// its camera (i32, from 0), its disk index (i32) and the two words of its
// stored place (u32 each), which only the database interprets.
//
// Readers look the name up without regard to case (older writers spelt it
// "BookMark.dat"); a file written anew is spelt "bookmark.dat" unless one of
// another spelling is already there, which it then replaces.

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

#include "platform/win/systime.h"

namespace dvr::bookmarks {

inline constexpr uint32_t kBookmarkMarker = 514;
inline constexpr char kBookmarkFileName[] = "bookmark.dat";
inline constexpr size_t kHeaderBytes = 8;

#pragma pack(push, 1)
struct tagBOOKMARK {
  win::SYSTEMTIME time;
  int32_t camera;
  int32_t disk;
  uint32_t position1;  // the stored place's volume word
  uint32_t position2;  // its position word
};
#pragma pack(pop)
static_assert(sizeof(tagBOOKMARK) == 32);
static_assert(offsetof(tagBOOKMARK, camera) == 16);
static_assert(offsetof(tagBOOKMARK, disk) == 20);
static_assert(offsetof(tagBOOKMARK, position1) == 24);

// The bookmark file of a folder: a file of any letter case named
// "bookmark.dat" there, else the path of "bookmark.dat". The folder is a
// native path.
std::filesystem::path BookmarkPath(const std::filesystem::path& folder);
// The same for a folder in Windows form as the database names it.
std::filesystem::path BookmarkPathOfWindowsFolder(std::string_view windowsFolder);

enum class ReadStatus {
  kMissing,     // no file
  kUnreadable,  // a file that cannot be opened or is shorter than its header
  kRead,
};

struct BookmarkRead {
  ReadStatus status = ReadStatus::kMissing;
  uint32_t marker = 0;
  uint32_t claimed = 0;  // the count the header gives
  // The records present: never more than the header's count, nor than the
  // file's length holds ((size - 8) / 32).
  std::vector<tagBOOKMARK> records;
};
BookmarkRead ReadBookmarkFile(const std::filesystem::path& file);

// Writes the header {514, count} and the records through a temporary file
// beside it and a rename; false (and the old file untouched) on failure.
bool WriteBookmarkFile(const std::filesystem::path& file, const std::vector<tagBOOKMARK>& records);

}  // namespace dvr::bookmarks
