#pragma once
// The recording the search tests read: build/bin/Recorder on 2 simulated
// cameras at 352 x 240 under a faked clock from 2026-03-28 23:56 to
// 2026-03-29 00:04 (4 times as fast), with motion in the box 20,20 60x40 of
// camera 1 (0 here) for 20 s at three known times after the capture began.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "tools/dvrrecord/cached_recording.h"
#include "tools/dvrrecord/tests/recorded_root_test.h"

namespace sifter::testing {

// Seconds after the capture began (faked clock) at which motion starts.
inline constexpr int kMotionAt[] = {60, 200, 340};
inline constexpr int kMotionSeconds = 20;

inline recording_run::RunSettings SearchRecordingSettings() {
  recording_run::RunSettings s;
  s.cameras = 2;
  s.from = recording_run::ParseLocalTime("2026-03-28 23:56").value();
  s.to = recording_run::ParseLocalTime("2026-03-29 00:04").value();
  s.speed = 4;
  s.stepsFromCapture = true;
  for (int at : kMotionAt) {
    s.steps.push_back({std::chrono::seconds(at), "motion 1 20 20 60 40"});
    s.steps.push_back({std::chrono::seconds(at + kMotionSeconds), "motion 1 off"});
  }
  return s;
}

inline const recording_run::CachedRecording& SearchRecording() {
  static const recording_run::CachedRecording recording =
      recording_run::RecordOnce("sifter-recording", "1", SearchRecordingSettings());
  return recording;
}

// A test on the search recording: DVR_ROOT names its folder meanwhile.
using SearchRecordingTest = recording_run::testing::RecordedRootTest<SearchRecording>;

}  // namespace sifter::testing
