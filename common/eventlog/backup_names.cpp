/*
 * Builds the names of rotated logs and recognises them again by their exact shape.
 */
#include "common/eventlog/backup_names.h"

#include <cctype>
#include <cstdio>

#include "platform/win/text_case.h"

namespace dvr::eventlog {

namespace {

bool Digits(std::string_view s) {
  for (char c : s) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

}  // namespace

// Without a dot, find returns npos and the whole name is the base.
std::string LogBaseName(std::string_view fileName) {
  return std::string(fileName.substr(0, fileName.find('.')));
}

std::string LogBackupName(std::string_view baseName, const win::SYSTEMTIME& t) {
  char stamp[32];
  // The remainders hold each field to its width, so the stamp has the 15 characters that
  // IsLogBackupName expects.
  std::snprintf(stamp, sizeof stamp, "%04u%02u%02u %02u%02u%02u", t.wYear % 10000u,
                t.wMonth % 100u, t.wDay % 100u, t.wHour % 100u, t.wMinute % 100u,
                t.wSecond % 100u);
  return std::string(baseName) + stamp + ".bak";
}

bool IsLogBackupName(std::string_view name, std::string_view baseName) {
  constexpr size_t kStamp = 15;  // "YYYYmmdd HHMMSS"
  // For base RecorderLog the length must be 11 + 15 + 4 = 30. Checking it first keeps the fixed
  // offsets below in range.
  if (name.size() != baseName.size() + kStamp + 4) return false;
  if (!win::EqualNoCase(name.substr(0, baseName.size()), baseName)) return false;
  std::string_view stamp = name.substr(baseName.size(), kStamp);
  return Digits(stamp.substr(0, 8)) && stamp[8] == ' ' && Digits(stamp.substr(9)) &&
         win::EqualNoCase(name.substr(baseName.size() + kStamp), ".bak");
}

}  // namespace dvr::eventlog
