/*
 * Appends SQL statements with their bound values to a size-limited text file, one timestamped line
 * each. Append formats the line, then under the lock rotates the file if the line would not fit
 * and writes it. The file is opened anew for each entry, so rotation can rename it between writes.
 */
#include "collector/failed_statement_log.h"

#include <cstdio>
#include <fstream>

#include "common/eventlog/backup_names.h"

namespace collector {
namespace {

// Escaping line breaks keeps an entry on one line, and doubling the backslash keeps a real one
// distinct from an escape. Byte 0x01 becomes \x01; bytes from 0x80 up pass unchanged, so UTF-8
// text stays readable.
void AppendEscaped(std::string& out, const std::string& text) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else if (c == '\t') out += "\\t";
    else if (c == '\\') out += "\\\\";
    else if (byte < 0x20 || byte == 0x7F) {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", byte);
      out += hex;
    } else {
      out += c;
    }
  }
}

}  // namespace

std::string LoggedStatement(const std::string& sql, const db::Params& values) {
  std::string out;
  AppendEscaped(out, sql);
  // Values 7 and null add " [7, NULL]"; with no values no brackets appear.
  for (size_t i = 0; i < values.size(); ++i) {
    out += i == 0 ? " [" : ", ";
    if (std::holds_alternative<std::nullptr_t>(values[i])) out += "NULL";
    else if (const auto* n = std::get_if<int64_t>(&values[i])) out += std::to_string(*n);
    else {
      out += '\'';
      AppendEscaped(out, std::get<std::string>(values[i]));
      out += '\'';
    }
    if (i + 1 == values.size()) out += "]";
  }
  return out;
}

CFailedStatementLog::CFailedStatementLog(std::filesystem::path file, uint64_t limitBytes,
                                         std::function<win::SYSTEMTIME()> clock)
    : file_(std::move(file)), limit_(limitBytes), clock_(std::move(clock)) {
  if (!clock_) clock_ = [] { return win::GetLocalTime(); };
}

void CFailedStatementLog::RotateIfFull(uint64_t adding) {
  std::error_code ec;
  const uint64_t size = std::filesystem::file_size(file_, ec);
  // A file that does not exist yet sets `ec` and needs no rotation. Filling the limit exactly is
  // allowed: with a limit of 1000, 950 + 50 stays and 950 + 51 rotates.
  if (ec || size + adding <= limit_) return;
  const std::string base = dvr::eventlog::LogBaseName(file_.filename().string());
  const std::filesystem::path folder = file_.parent_path();
  // Earlier backups go before the rename, so that the file renamed below is not among those
  // removed.
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
    if (dvr::eventlog::IsLogBackupName(entry.path().filename().string(), base))
      std::filesystem::remove(entry.path(), ec);
  std::filesystem::rename(file_, folder / dvr::eventlog::LogBackupName(base, clock_()), ec);
}

bool CFailedStatementLog::Append(const std::string& sql, const db::Params& values) {
  const win::SYSTEMTIME t = clock_();
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "[%d-%d-%d %d:%d:%d] ", t.wYear, t.wMonth, t.wDay, t.wHour,
                t.wMinute, t.wSecond);
  const std::string line = stamp + LoggedStatement(sql, values) + "\n";
  std::lock_guard lock(lock_);
  RotateIfFull(line.size());
  std::ofstream out(file_, std::ios::binary | std::ios::app);
  out << line;
  // A failed open or write leaves the stream in a failed state, so this one test covers both.
  return static_cast<bool>(out.flush());
}

}  // namespace collector
