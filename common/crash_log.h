#pragma once
// The crash log that a crash client writes from OnCrash.
//
// Each entry is "\n[YYYY-MM-DD hh:mm:ss] <text>\n" in local time, then a line
// of 60 '=' characters. Append is async-signal-safe: the file is opened,
// appended to with one writev(2) and closed, using a path prepared when the
// log object was made, and the local time comes from SignalSafeLocalTime.

#include <cstddef>
#include <filesystem>
#include <string_view>

namespace dvr {

class CCrashLog {
 public:
  // Keeps the native path of the log and creates its folder when missing.
  // Takes the local time offset for the entry stamps.
  explicit CCrashLog(const std::filesystem::path& file);

  // Appends one entry; false when the file cannot be opened or written
  // (nothing else happens then). Safe inside a signal handler.
  bool Append(std::string_view text) const;

  // Appends one entry to an open file descriptor. Safe inside a signal handler.
  static bool AppendTo(int fd, std::string_view text);

 private:
  char path_[4096];
};

}  // namespace dvr
