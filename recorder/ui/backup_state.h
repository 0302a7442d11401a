#pragma once
// CBackupStateIndicator: the main window's backup lamp (skin element 107)
// follows the state the backup program writes.
//
// The state file is the backup program's (common/records/backup_state.h:
// "backup.state" in the run folder): a job running turns the lamp on, the
// program idle or ended turns it off; any other content, or no file, leaves
// the lamp as it was.
//
// User-interface thread: the main window polls it once a second.

#include <filesystem>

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

}  // namespace recorder
