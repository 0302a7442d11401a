#pragma once
// The backup program's state for the recorder's backup indicator: the value
// its WM_ARCHIVER_QUERY answers, kept in the file "backup.state" under the
// system folder's run/ folder. The file holds the value in decimal and a
// newline ("1\n"), and is replaced whole (never written in place), so a
// reader sees one value or the other. No file: the program never ran.

#include <optional>
#include <string_view>

namespace dvr::records {

inline constexpr char kBackupStateFile[] = "backup.state";

inline constexpr int kBackupEnded = 0;    // the program has ended
inline constexpr int kBackupIdle = 1;     // running, no job
inline constexpr int kBackupWorking = 3;  // a job runs

// The value of a state file's text; none unless it is one of the three.
inline std::optional<int> ParseBackupState(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
  if (text == "0") return kBackupEnded;
  if (text == "1") return kBackupIdle;
  if (text == "3") return kBackupWorking;
  return std::nullopt;
}

}  // namespace dvr::records
