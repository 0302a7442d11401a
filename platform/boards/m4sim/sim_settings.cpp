/*
 * Looks up one key at a time with the struct's own initialisers as the fallbacks and forces each
 * result into its range before returning it.
 */
#include "platform/boards/m4sim/sim_settings.h"

#include <algorithm>

#include "platform/boards/m4board_abi.h"
#include "platform/win/paths.h"
#include "platform/win/profile.h"

namespace m4sim {

std::filesystem::path SettingsFile() { return win::SystemRoot() / "m4sim.ini"; }

SimSettings ReadSettings() {
  const auto file = SettingsFile();
  SimSettings s;
  s.boards = std::clamp(win::GetPrivateProfileInt("M4Sim", "Boards", s.boards, file), 0,
                        M4_MAX_BOARDS);
  s.frameRate = std::clamp(win::GetPrivateProfileInt("M4Sim", "FrameRate", s.frameRate, file), 0,
                           60);
  s.loopSeconds =
      std::clamp(win::GetPrivateProfileInt("M4Sim", "LoopSeconds", s.loopSeconds, file), 1, 10);
  // Folded to two values, not clamped: any number but 0, say 7 or -1, gives format 1.
  s.previewFormat =
      win::GetPrivateProfileInt("M4Sim", "PreviewFormat", s.previewFormat, file) == 0 ? 0 : 1;
  s.hornBoards =
      std::clamp(win::GetPrivateProfileInt("Horn", "Boards", s.hornBoards, file), 0, 8);
  return s;
}

}  // namespace m4sim
