#pragma once
// What a logged-in client may take of the recordings: the cameras it may see
// (below min(channels, 32), in use, not kept for the recorder alone, and in
// its camera rights) and whether it may copy recordings (the export right).
// Every recorded-data request asks this before it reads the database.

#include <cstdint>

namespace rgate {

struct RecordedAccess {
  static constexpr int kCameras = 32;
  int cameraLimit = 0;  // min(channels, 32)
  bool shown[kCameras] = {};
  bool mayExport = false;

  bool IsShown(int camera) const {
    return camera >= 0 && camera < cameraLimit && camera < kCameras && shown[camera];
  }
  // Every channel of the recorder may be seen.
  bool ShowsAll() const {
    for (int c = 0; c < cameraLimit; ++c)
      if (!shown[c]) return false;
    return cameraLimit > 0;
  }
  uint32_t ShownMask() const {
    uint32_t mask = 0;
    for (int c = 0; c < cameraLimit; ++c)
      if (shown[c]) mask |= 1u << c;
    return mask;
  }
};

}  // namespace rgate
