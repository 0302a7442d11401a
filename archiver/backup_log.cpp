/*
 * Appends time-stamped lines to a log file and bounds its growth. Write checks the size before
 * each line, sets a copy aside once the limit is passed, then writes what FormatLine returns.
 */
#include "archiver/backup_log.h"

#include <cstdio>
#include <fstream>
#include <system_error>

#include "platform/win/paths.h"

namespace archiver {

namespace fs = std::filesystem;

fs::path CBackupLog::DefaultPath() { return win::ProgramFolder() / "Backup_Manual.Wri"; }

std::string CBackupLog::FormatLine(std::string_view text, std::time_t now) {
  std::tm t{};
  ::localtime_r(&now, &t);
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "%02d:%02d:%02d %04d-%02d-%02d ", t.tm_hour, t.tm_min,
                t.tm_sec, t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
  return std::string(stamp) + "[" + std::string(text) + "]\r\n";
}

bool CBackupLog::Write(std::string_view text, std::time_t now) const {
  std::error_code ec;
  const auto size = fs::file_size(file_, ec);
  std::ios::openmode mode = std::ios::binary | std::ios::app;
  // A missing file sets ec and skips this, and the open below creates it. At exactly 5,000,000
  // bytes the line is still appended.
  if (!ec && size > kBackupLogLimit) {
    fs::path backup = file_;
    backup += "_bak";
    fs::copy_file(file_, backup, fs::copy_options::overwrite_existing, ec);
    // Leaving before the truncating open keeps the old lines when the copy failed.
    if (ec) return false;
    mode = std::ios::binary | std::ios::trunc;
  }
  std::ofstream out(file_, mode);
  if (!out) return false;
  const std::string line = FormatLine(text, now);
  out.write(line.data(), std::streamsize(line.size()));
  return bool(out.flush());
}

}  // namespace archiver
