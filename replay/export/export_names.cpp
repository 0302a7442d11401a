/*
 * Builds the export's file names and the time text used in picture captions.
 */
#include "replay/export/export_names.h"

#include <cstdio>

namespace replay::exporting {

std::filesystem::path FreeExportName(const std::filesystem::path& folder, int camera,
                                     const win::SYSTEMTIME& first, const win::SYSTEMTIME& last,
                                     std::string_view extension) {
  char base[64];
  // Camera 0 from 9:05:00 to 9:15:30 gives "Cam01[09_05_00-09_15_30]"; the date is not part of it,
  // so the same times on another day meet the same name.
  std::snprintf(base, sizeof base, "Cam%02d[%02d_%02d_%02d-%02d_%02d_%02d]", camera + 1,
                first.wHour, first.wMinute, first.wSecond, last.wHour, last.wMinute, last.wSecond);
  const std::string ext = "." + std::string(extension);
  std::filesystem::path path = folder / (base + ext);
  std::error_code ec;
  for (int n = 1; std::filesystem::exists(path, ec) || ec; ++n)
    path = folder / (base + ("_" + std::to_string(n)) + ext);
  return path;
}

std::string ExportFrameTime(const win::SYSTEMTIME& t) {
  char text[64];
  // Numbers are not padded: 9:05:03 and 7 ms reads "9:5:3  7".
  std::snprintf(text, sizeof text, "%d-%d-%d %d:%d:%d  %d", t.wYear, t.wMonth, t.wDay, t.wHour,
                t.wMinute, t.wSecond, t.wMilliseconds);
  return text;
}

}  // namespace replay::exporting
