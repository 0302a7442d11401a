#pragma once
// The kinds of capture hardware the recorder can open, by board type
// (BD_TYPE of the [System] section). The facade makes the back end of the
// configured type when it opens; a type without a back end of its own opens
// the first one, the MPEG-4 boards (the recorder has always taken any
// BD_TYPE for those boards).
//
// A new kind of capture board: a CaptureSource back end of its own, and a
// row in BuiltInSourceTypes with its board type. Network cameras (a camera
// TYPE above 0) are told apart by the camera's type instead: their back end
// serves those cameras beside the board's, which keeps every other channel.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/boards/capture_source.h"

namespace boards {

// BD_TYPE of the MPEG-4 capture boards: the default and the value the
// configurator writes.
inline constexpr int kBoardTypeM4 = 2;

struct CaptureSourceType {
  int boardType;          // BD_TYPE
  std::string_view name;  // for the user
  // Makes the back end; libraryFolder is where its libraries lie (empty:
  // the program folder).
  std::function<std::unique_ptr<CaptureSource>(const std::filesystem::path& libraryFolder)> make;
};

using CaptureSourceTypes = std::vector<CaptureSourceType>;

// The back ends of this recorder: the MPEG-4 boards.
const CaptureSourceTypes& BuiltInSourceTypes();

// The row of boardType, else the first row; null only for an empty table.
const CaptureSourceType* FindSourceType(const CaptureSourceTypes& types, int boardType);

}  // namespace boards
