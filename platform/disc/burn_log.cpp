/*
 * Appends one time-stamped line to a log file named by a Windows path, making its folder when
 * needed. Logging gives up silently if the file cannot be opened.
 */
#include "platform/disc/burn_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/win/paths.h"
#include "platform/win/systime.h"

namespace disc {

void WriteBurnLog(std::string_view windowsPath, std::string_view text) {
  const std::filesystem::path file = win::ToNativePath(windowsPath);
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  const win::SYSTEMTIME t = win::GetLocalTime();
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "[%02d:%02d:%02d:%02d %04d-%02d-%02d] ", t.wHour, t.wMinute,
                t.wSecond, t.wMilliseconds, t.wYear, t.wMonth, t.wDay);
  // Keeps at most 512 bytes of the text.
  const std::string line = stamp + std::string(text.substr(0, 512)) + " \r\n";
  // Appends at the end even when other writers share the file, and refuses a symbolic link as the
  // last path part.
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (fd < 0) return;
  const ssize_t written = ::write(fd, line.data(), line.size());
  (void)written;
  ::close(fd);
}

}  // namespace disc
