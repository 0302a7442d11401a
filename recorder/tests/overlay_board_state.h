#pragma once
// What the simulated live-video overlay board behind a running core keeps:
// its division, first camera, started state and picture count.
#include "platform/boards/board_library.h"
#include "recorder/recorder_core.h"

namespace recorder::testing {

inline tagQB16_BOARD_STATE BoardState(const CRecorderCore& core) {
  boards::SharedLibrary library;
  tagQB16_BOARD_STATE state{};
  decltype(&::QB16_GetBoardState) get = nullptr;
  if (library.Open(core.overlayWindow().board().libraryFile()) &&
      boards::Resolve(library, "QB16_GetBoardState", get))
    get(&state);
  return state;
}

}  // namespace recorder::testing
