#pragma once
// A short recording of one camera at 704 x 240 (Image_Resolution 2, the
// half-height fields): build/bin/Recorder on the simulated board under a
// faked clock, 2026-03-28 12:00:00 to 12:00:20. Made once per build into
// build/tests/replay-half-height (RecordOnce).

#include <cstdlib>
#include <filesystem>
#include <string>

#include "replay/engine/tests/replay_recording.h"
#include "tools/dvrrecord/cached_recording.h"

namespace replay::testing {

inline const ReplayRecording& HalfHeight() {
  static const ReplayRecording recording = [] {
    recording_run::RunSettings s;
    s.cameras = 1;
    s.resolution = 2;
    s.from = recording_run::ParseLocalTime("2026-03-28 12:00:00").value();
    s.to = recording_run::ParseLocalTime("2026-03-28 12:00:20").value();
    s.speed = 4;
    return recording_run::RecordOnce("replay-half-height", "1", s);
  }();
  return recording;
}

}  // namespace replay::testing
