/*
 * Appends one text line per record to a file, with a mutex guarding the descriptor between Open,
 * Close and Write.
 */
#include "recorder/standins/event_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "platform/win/paths.h"
#include "platform/win/systime.h"

CEventLog::~CEventLog() { Close(); }

bool CEventLog::Open(std::string_view path, int /*sizeLimit*/) {
  // Called before the guard is taken, because Close locks the same non-recursive mutex.
  Close();
  std::lock_guard guard(lock_);
  path_ = win::ToNativePath(path);
  // The error is not looked at; a directory that could not be made shows up as a failed open.
  std::error_code ec;
  if (path_.has_parent_path()) std::filesystem::create_directories(path_.parent_path(), ec);
  fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  return fd_ >= 0;
}

void CEventLog::Close() {
  std::lock_guard guard(lock_);
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool CEventLog::IsOpen() const {
  std::lock_guard guard(lock_);
  return fd_ >= 0;
}

bool CEventLog::Write(int type, uint32_t cameraMask, int subKind, std::string_view text) {
  const win::SYSTEMTIME now = win::GetLocalTime();
  char head[96];
  std::snprintf(head, sizeof head, "%04d-%02d-%02d %02d:%02d:%02d %d %08X %d ", now.wYear,
                now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond, type, cameraMask,
                subKind);
  std::string line = head;
  // Line breaks become spaces so that a record stays on one line.
  for (char c : text) line += (c == '\n' || c == '\r') ? ' ' : c;
  line += '\n';
  std::lock_guard guard(lock_);
  if (fd_ < 0) return false;
  return ::write(fd_, line.data(), line.size()) == static_cast<ssize_t>(line.size());
}
