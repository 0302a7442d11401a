#pragma once
// A short recording of one camera at 704 x 240 (Image_Resolution 2, the
// half-height fields): build/bin/Recorder on the simulated board under a
// faked clock, 2026-03-28 12:00:00 to 12:00:20. Made once per build into
// build/tests/replay-half-height (RecordOnce).

#include <cstdlib>
#include <filesystem>
#include <string>

#include "replay/engine/tests/replay_recording.h"
#include "tools/dvrrecord/recording_run.h"

namespace replay::testing {

inline const ReplayRecording& HalfHeight() {
  static const ReplayRecording recording = [] {
    const std::filesystem::path programs = std::getenv("DVR_TEST_BIN");
    return detail::RecordOnce("replay-half-height", detail::RecorderStamp(programs, "replay-half-height 1"), [&] {
      recording_run::RunSettings s;
      s.programs = programs;
      s.cameras = 1;
      s.resolution = 2;
      s.from = recording_run::ParseLocalTime("2026-03-28 12:00:00").value();
      s.to = recording_run::ParseLocalTime("2026-03-28 12:00:20").value();
      s.speed = 4;
      const recording_run::RunResult result = recording_run::RecordingRun(s).Run();
      return result.ok() ? std::string() : result.failure + "\n" + result.errors;
    });
  }();
  return recording;
}

}  // namespace replay::testing
