/*
 * Poll reads the start of the state file and hands a parsed state to TakeState, which reports only
 * real changes, so the caller can redraw just then.
 */
#include "recorder/ui/backup_state.h"

#include <fstream>
#include <optional>
#include <string>

#include "common/records/backup_state.h"
#include "platform/win/paths.h"

namespace recorder {

std::filesystem::path CBackupStateIndicator::StateFile() {
  return win::RunDirectory() / dvr::records::kBackupStateFile;
}

bool CBackupStateIndicator::Poll() {
  std::ifstream in(StateFile());
  if (!in) return false;
  std::string text;
  text.resize(16);
  // A file shorter than 16 bytes fails the read, but gcount still tells how many arrived.
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<size_t>(in.gcount()));
  const std::optional<int> state = dvr::records::ParseBackupState(text);
  return state && TakeState(*state);
}

bool CBackupStateIndicator::TakeState(int state) {
  // Any state other than working counts as off.
  const bool on = state == dvr::records::kBackupWorking;
  if (on == on_) return false;
  on_ = on;
  return true;
}

}  // namespace recorder
