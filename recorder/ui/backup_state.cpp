#include "recorder/ui/backup_state.h"

#include <charconv>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/win/paths.h"

namespace recorder {

std::filesystem::path CBackupStateIndicator::StateFile() {
  return win::RunDirectory() / "BackupState.dat";
}

std::optional<int> ParseBackupState(const std::string& text) {
  std::string_view view(text);
  while (!view.empty() && (view.back() == '\n' || view.back() == '\r')) view.remove_suffix(1);
  if (view.empty() || view.size() > 8) return std::nullopt;
  int state = 0;
  const auto [end, error] = std::from_chars(view.data(), view.data() + view.size(), state);
  if (error != std::errc() || end != view.data() + view.size()) return std::nullopt;
  return state;
}

bool CBackupStateIndicator::Poll() {
  std::ifstream in(StateFile());
  if (!in) return false;
  std::string text;
  text.resize(16);
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<size_t>(in.gcount()));
  const std::optional<int> state = ParseBackupState(text);
  return state && TakeState(*state);
}

bool CBackupStateIndicator::TakeState(int state) {
  if (state < 0 || state > 3) return false;
  const bool on = state >= 2;
  if (on == on_) return false;
  on_ = on;
  return true;
}

}  // namespace recorder
