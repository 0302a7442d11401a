#pragma once
// The live snapshot of the main port ("DB", "DG"): one camera's current
// picture from the shared feed, encoded at the quality its picture code
// names, answered as a frame reply. One per session, made at its first
// snapshot.

#include <array>
#include <cstdint>
#include <memory>

#include "remotegate/encoder_set.h"
#include "remotegate/live_feed_reads.h"

namespace rgate {

class CNetSettings;
class CSocketBase;

// The resolution character of a live picture of width x height ("0" for
// sizes without one).
char LiveResolutionCharacter(int width, int height);

// The quality of a picture code: "SS" 75 (and a key frame), "11" 95, "22" 75,
// "33" 50, "44" 30, anything else 70.
int SnapshotQuality(const char* code);

class CLiveSnapshot {
 public:
  CLiveSnapshot();
  CLiveSnapshot(const CLiveSnapshot&) = delete;
  CLiveSnapshot& operator=(const CLiveSnapshot&) = delete;

  // Answers "DB" (withText false) or "DG" for `camera` with picture code
  // `code` (2 characters); `allowed` whether the client may see it. The
  // camera characters of the request go back as they came.
  void Answer(CSocketBase& session, const CNetSettings& settings, const char* cameraText,
              int camera, bool allowed, const char* code, bool withText);

 private:
  std::unique_ptr<uint8_t[]> picture_, frame_, text_;
  std::array<bool, kLiveChannels> keyRequest_{};
  CEncoderSet encoders_;
};

}  // namespace rgate
