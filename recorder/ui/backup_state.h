#pragma once
// CBackupStateIndicator: the main window's backup lamp (skin element 107)
// follows the state the backup program writes.
//
// The state file is "BackupState.dat" in the run folder (win::RunDirectory),
// written by the backup program whenever its state changes: one decimal
// number, 0 idle, 1 waiting, 2 copying, 3 copying and behind its schedule
// (a line end after it is allowed). 0 and 1 turn the lamp off, 2 and 3
// turn it on; any other content, or no file, leaves the lamp as it was.
// The writer replaces the file whole (write aside, then rename).
//
// User-interface thread: the main window polls it once a second.

#include <filesystem>
#include <optional>
#include <string>

namespace recorder {

class CBackupStateIndicator {
 public:
  static std::filesystem::path StateFile();

  // Reads the state file; true when the lamp changed.
  bool Poll();
  // Takes a state as the backup program reports it; true when the lamp changed.
  bool TakeState(int state);
  bool on() const { return on_; }

 private:
  bool on_ = false;
};

// The state of the file's text, nullopt for anything but one number.
std::optional<int> ParseBackupState(const std::string& text);

}  // namespace recorder
