/*
 * Keeps the table of capture back ends and finds a row by board type; a lookup constructs no back
 * end, since the caller invokes the row's make.
 */
#include "platform/boards/capture_source_types.h"

#include "platform/boards/m4_capture_source.h"

namespace boards {

const CaptureSourceTypes& BuiltInSourceTypes() {
  // Built once and const, so row pointers taken from it stay valid.
  static const CaptureSourceTypes types = {
      {kBoardTypeM4, "MPEG-4 board",
       [](const std::filesystem::path& folder) {
         return std::make_unique<M4CaptureSource>(folder);
       }},
  };
  return types;
}

const CaptureSourceType* FindSourceType(const CaptureSourceTypes& types, int boardType) {
  for (const CaptureSourceType& type : types)
    if (type.boardType == boardType) return &type;
  return types.empty() ? nullptr : &types.front();
}

}  // namespace boards
