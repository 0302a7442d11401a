#pragma once
// The log of the text database's failed statements ("C:\Collect.dat"):
// one line per statement, "[year-month-day hour:minute:second] " and the
// statement with its bound values, control characters written as \n, \r,
// \t or \xHH so that a device's text cannot start a line of its own. A log
// that would grow past its limit is renamed to its backup name
// ("Collect<YYYYmmdd HHMMSS>.bak", only the newest kept) and started again.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>

#include "platform/db/database.h"
#include "platform/win/systime.h"

namespace collector {

class CFailedStatementLog {
 public:
  static constexpr uint64_t kLimitBytes = 4 * 1024 * 1024;

  explicit CFailedStatementLog(std::filesystem::path file, uint64_t limitBytes = kLimitBytes,
                               std::function<win::SYSTEMTIME()> clock = {});

  // False when the line could not be written.
  bool Append(const std::string& sql, const db::Params& values);

  const std::filesystem::path& path() const { return file_; }

 private:
  void RotateIfFull(uint64_t adding);

  std::filesystem::path file_;
  uint64_t limit_;
  std::function<win::SYSTEMTIME()> clock_;
  std::mutex lock_;
};

// The statement and its values as the log writes them (without the time).
std::string LoggedStatement(const std::string& sql, const db::Params& values);

}  // namespace collector
