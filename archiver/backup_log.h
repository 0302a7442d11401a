#pragma once
// CBackupLog: the backup program's log file, one line per logged status row:
// "HH:MM:SS YYYY-MM-DD [text]\r\n" in local time. A file grown past
// 5,000,000 bytes is copied to the same name with "_bak" appended (an older
// copy replaced) and started again with the new line. The file lives in the
// program's folder ("Backup_Manual.Wri"), whatever the current folder is.

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>

namespace archiver {

inline constexpr uint64_t kBackupLogLimit = 5'000'000;

class CBackupLog {
 public:
  explicit CBackupLog(std::filesystem::path file) : file_(std::move(file)) {}
  static std::filesystem::path DefaultPath();  // <program folder>/Backup_Manual.Wri

  // False when the line could not be written (it is then lost).
  bool Write(std::string_view text, std::time_t now) const;
  static std::string FormatLine(std::string_view text, std::time_t now);
  const std::filesystem::path& path() const { return file_; }

 private:
  std::filesystem::path file_;
};

}  // namespace archiver
