#pragma once
// What a simulated live-video overlay board library keeps: its division,
// first camera, started state, video sort and picture count.
#include <filesystem>

#include "platform/boards/board_library.h"
#include "recorder/recorder_core.h"

namespace recorder::testing {

// The state kept by the library file (nothing read: all 0).
inline tagQB16_BOARD_STATE BoardState(const std::filesystem::path& library) {
  boards::SharedLibrary open;
  tagQB16_BOARD_STATE state{};
  decltype(&::QB16_GetBoardState) get = nullptr;
  if (open.Open(library) && boards::Resolve(open, "QB16_GetBoardState", get)) get(&state);
  return state;
}

// The state of the board the core's overlay window bound.
inline tagQB16_BOARD_STATE BoardState(const CRecorderCore& core) {
  return BoardState(core.overlayWindow().board().libraryFile());
}

}  // namespace recorder::testing
