/*
 * Appends each entry by opening, writing and closing the file within one call, so no handle or
 * buffer lives on between entries.
 */
#include "remotegate/server_log.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/win/paths.h"
#include "platform/win/systime.h"

namespace rgate {

bool AppendServerLog(std::string_view tag, std::string_view text) {
  const std::filesystem::path file = win::ToNativePath("c:\\rgatelog.txt");
  std::error_code ignored;
  // An error here is dropped because the open below decides the result.
  std::filesystem::create_directories(file.parent_path(), ignored);
  std::ofstream out(file, std::ios::binary | std::ios::app);
  if (!out) return false;
  const win::SYSTEMTIME now = win::GetLocalTime();
  char stamp[48];
  std::snprintf(stamp, sizeof stamp, "%02d:%02d:%02d %04d-%02d-%02d", now.wHour, now.wMinute,
                now.wSecond, now.wYear, now.wMonth, now.wDay);
  out << stamp << " [" << tag << "] " << text << "\r\n";
  // Flushing first lets a failed write show in the returned state.
  return static_cast<bool>(out.flush());
}

}  // namespace rgate
