/*
 * Writes crash entries from inside a signal handler. What may allocate is done beforehand in the
 * constructor: it takes the local time offset, copies the path into a fixed buffer and makes the
 * folder. Append then only opens, calls AppendTo and closes, and AppendTo builds the stamp and the
 * rule line in stack buffers around the caller's text.
 */
#include "common/crash_log.h"

#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "common/signal_safe_clock.h"
#include "common/signal_safe_text.h"

namespace dvr {

namespace {

constexpr int kRuleLength = 60;

// writev may stop part way, so finished parts are dropped and the first unfinished one is moved
// on, which changes the caller's array. With parts of 23, 100 and 62 bytes and 50 written, 27
// bytes fall in the second part and 73 of it remain.
bool WriteAll(int fd, iovec* parts, int count) {
  while (count > 0) {
    ssize_t written = writev(fd, parts, count);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    while (count > 0 && static_cast<std::size_t>(written) >= parts->iov_len) {
      written -= static_cast<ssize_t>(parts->iov_len);
      ++parts;
      --count;
    }
    if (count > 0) {
      parts->iov_base = static_cast<char*>(parts->iov_base) + written;
      parts->iov_len -= static_cast<std::size_t>(written);
    }
  }
  return true;
}

}  // namespace

CCrashLog::CCrashLog(const std::filesystem::path& file) : path_{} {
  PrepareLocalTimeOffset();
  // path_ starts zero-filled and takes at most 4095 bytes, so the copied name ends in a NUL.
  const std::string native = file.string();
  // A path too long to keep whole stays empty: Append then fails rather
  // than writing to a cut name.
  if (native.size() < sizeof path_) native.copy(path_, native.size());
  std::error_code ignored;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ignored);
}

bool CCrashLog::Append(std::string_view text) const {
  if (path_[0] == '\0') return false;
  const int fd = open(path_, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const bool written = AppendTo(fd, text);
  close(fd);
  return written;
}

bool CCrashLog::AppendTo(int fd, std::string_view text) {
  const CivilTime now = SignalSafeLocalTime();
  char head[48];
  SignalSafeText stamp(head, sizeof head);
  stamp.Append("\n[").AppendDecimalPadded(static_cast<unsigned>(now.year), 4);
  stamp.AppendChar('-').AppendDecimalPadded(static_cast<unsigned>(now.month), 2);
  stamp.AppendChar('-').AppendDecimalPadded(static_cast<unsigned>(now.day), 2);
  stamp.AppendChar(' ').AppendDecimalPadded(static_cast<unsigned>(now.hour), 2);
  stamp.AppendChar(':').AppendDecimalPadded(static_cast<unsigned>(now.minute), 2);
  stamp.AppendChar(':').AppendDecimalPadded(static_cast<unsigned>(now.second), 2);
  stamp.Append("] ");

  char tail[kRuleLength + 3];
  SignalSafeText rule(tail, sizeof tail);
  rule.AppendChar('\n').AppendChar('=', kRuleLength).AppendChar('\n');

  iovec parts[3] = {
      {head, stamp.Size()},
      {const_cast<char*>(text.data()), text.size()},
      {tail, rule.Size()},
  };
  return WriteAll(fd, parts, 3);
}

}  // namespace dvr
