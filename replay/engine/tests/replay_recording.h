#pragma once
// The recording the playback tests read: build/bin/Recorder on 4 simulated
// cameras at 352 x 240 under a faked clock from 2026-03-28 23:58 to
// 2026-03-29 00:02 (20 times as fast), in volumes of 512 KiB (several
// volume changes a minute), sound on cameras 0 and 1, camera 3 cut for 5 s
// of real time (100 s of the faked clock, after midnight) from 130 s after
// the capture began.
//
// Made once per build into build/tests/replay-recording
// (recording_run::RecordOnce); tests only read it, with DVR_ROOT set to its
// folder (RecordedTest).

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/win/paths.h"
#include "tools/dvrrecord/cached_recording.h"
#include "tools/dvrrecord/tests/recorded_root_test.h"

namespace replay::testing {

inline constexpr int kRecordedCameras = 4;
inline constexpr int kCutCamera = 3;  // 0-based; the board numbers it 4
inline constexpr int kRunSpeed = 20;

using ReplayRecording = recording_run::CachedRecording;

namespace detail {

namespace fs = std::filesystem;

inline recording_run::RunSettings RecordingSettings(const fs::path& programs) {
  recording_run::RunSettings s;
  s.programs = programs;
  s.cameras = kRecordedCameras;
  s.from = recording_run::ParseLocalTime("2026-03-28 23:58").value();
  s.to = recording_run::ParseLocalTime("2026-03-29 00:02").value();
  s.speed = kRunSpeed;
  s.volumeKiB = 512;
  s.sound = true;
  for (int camera = 3; camera <= kRecordedCameras; ++camera)
    s.settings.push_back({"Camera" + std::to_string(camera), "UseSound", "-1"});
  const std::string cut = std::to_string(kCutCamera + 1);
  s.stepsFromCapture = true;
  s.steps.push_back({std::chrono::seconds(130), "loss " + cut + " on"});
  s.steps.push_back({std::chrono::seconds(230), "loss " + cut + " off"});
  return s;
}

inline ReplayRecording Make() {
  return recording_run::RecordOnce("replay-recording", "2",
                                   RecordingSettings(std::getenv("DVR_TEST_BIN")));
}

}  // namespace detail

inline const ReplayRecording& SharedRecording() {
  static const ReplayRecording recording = detail::Make();
  return recording;
}

// A test on the shared recording: DVR_ROOT names its folder meanwhile.
using RecordedTest = recording_run::testing::RecordedRootTest<SharedRecording>;

}  // namespace replay::testing
