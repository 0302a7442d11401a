/*
 * Formats a frame's values for display and works out how long playback pauses between frames. The
 * functions keep no state; an empty optional means there is no text for the value.
 */
#include "replay/frame_info.h"

#include <cstdio>
#include <cstdlib>

namespace replay {

std::string TimeFieldText(int hour, int minute, int second) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", hour, minute, second);
  return text;
}

std::string ByteFieldText(int bytes) { return "(" + std::to_string(bytes) + " Byte)"; }

std::optional<int> EventKindText(int kind) {
  static constexpr int kTexts[7] = {18, 18, 19, 20, 18, 21, 22};
  if (kind < 0 || kind > 6) return std::nullopt;
  return kTexts[kind];
}

std::optional<std::string> CodecFieldText(int codec) {
  switch (codec) {
    case 1: case 3: case 5: return "(MPEG)";
    case 0: case 2: return "(JPEG)";
    case 6: case 8: return "(MPEG4)";
    default: return std::nullopt;
  }
}

std::string SizeFieldText(int width, int height, int sizeCode, int codec) {
  // Tested before the height is doubled: codec 6 at 720 by 288 with size code 2 gives "704*576".
  if (codec == 6 && width == 720 && height == 288) width = 704;
  if (codec == 8 && width == 720) width = 704;
  if (sizeCode == 2 || sizeCode == 3) height *= 2;
  return std::to_string(width) + "*" + std::to_string(height);
}

int PacingDelayMs(const win::SYSTEMTIME& previous, const win::SYSTEMTIME& current) {
  if (previous.wYear == 0) return 0;
  auto ms = [](const win::SYSTEMTIME& t) {
    return ((t.wHour * 60 + t.wMinute) * 60 + t.wSecond) * 1000 + t.wMilliseconds;
  };
  // Only times of day are compared, so 23:59:59.900 to 00:00:00.100 measures 86,399,800 ms, which
  // the cap cuts to 1000.
  const int distance = std::abs(ms(current) - ms(previous));
  return distance > 1000 ? 1000 : distance;
}

}  // namespace replay
