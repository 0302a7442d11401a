/*
 * Builds the names and paths of the recording files and turns such names back into a volume number
 * or a date. The readers and the writer share these functions, so a changed format would keep them
 * from finding existing files.
 */
#include "platform/recstore/disk_files.h"

#include <cstdio>

#include "platform/win/paths.h"

namespace recstore {

std::string VolumeFileName(uint32_t volume) {
  char name[32];
  std::snprintf(name, sizeof name, "M4DATA%05u.DAT", volume);
  return name;
}

std::string DayIndexFileName(int year, int month, int day) {
  char name[32];
  std::snprintf(name, sizeof name, "%04d%02d%02d.tbl", year, month, day);
  return name;
}

// Only the length and the last five characters before the dot are checked, not the prefix:
// "M4DATA00012.DAT" gives 12, while "00012.DAT" gives none because nothing stands before the
// digits.
std::optional<uint32_t> VolumeNumberFromPath(std::string_view path) {
  size_t slash = path.find_last_of("\\/");
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  size_t dot = name.find('.');
  std::string_view stem = name.substr(0, dot);
  if (stem.size() <= 5) return std::nullopt;
  std::string_view digits = stem.substr(stem.size() - 5);
  uint32_t number = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    number = number * 10 + uint32_t(c - '0');
  }
  return number;
}

// Eight digits alone are not enough: "20240230.tbl" passes the digit check, and the calendar check
// is there to reject such dates.
std::optional<SYSTEMTIME> DayFromIndexName(std::string_view name) {
  if (name.size() != 12 || name.substr(8) != ".tbl") return std::nullopt;
  int value[3] = {0, 0, 0};
  const int widths[3] = {4, 2, 2};
  size_t at = 0;
  for (int i = 0; i < 3; ++i) {
    for (int k = 0; k < widths[i]; ++k, ++at) {
      char c = name[at];
      if (c < '0' || c > '9') return std::nullopt;
      value[i] = value[i] * 10 + (c - '0');
    }
  }
  SYSTEMTIME day{};
  day.wYear = uint16_t(value[0]);
  day.wMonth = uint16_t(value[1]);
  day.wDay = uint16_t(value[2]);
  if (!win::IsValidSystemTime(day)) return std::nullopt;
  return day;
}

fs::path DiskListFile() { return win::ToNativePath(kDiskListPath); }

fs::path DriveDataFolder(char drive) { return win::DriveRoot(drive) / kDataFolder; }

fs::path VolumePath(const fs::path& folder, uint32_t volume) {
  return folder / VolumeFileName(volume);
}

fs::path DayIndexPath(const fs::path& folder, int year, int month, int day) {
  return folder / DayIndexFileName(year, month, day);
}

}  // namespace recstore
