#pragma once
// A recording over three days for the navigation tests: build/bin/Recorder
// on 4 simulated cameras under a faked clock, short runs on 2026-03-27
// (12:00), 2026-03-28 (10:14:40 to 10:15:40, camera 1 recording on motion
// only, with motion from 10:15:00 for 20 s) and 2026-03-30 (12:00); the
// 29th holds nothing. Made once per build into build/tests/replay-three-days
// under a file lock (RecordOnce), as the shared recording is.

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "replay/engine/tests/replay_recording.h"
#include "tools/dvrrecord/recording_run.h"

namespace replay::testing {

inline constexpr int kMotionCamera = 1;  // 0-based

using ThreeDayRecording = ReplayRecording;

namespace detail {

inline std::vector<recording_run::RunSettings> ThreeDaySettings(const std::filesystem::path& programs) {
  const auto run = [&](const char* from, const char* to, int speed) {
    recording_run::RunSettings s;
    s.programs = programs;
    s.cameras = 4;
    s.from = recording_run::ParseLocalTime(from).value();
    s.to = recording_run::ParseLocalTime(to).value();
    s.speed = speed;
    s.volumeKiB = 512;
    return s;
  };
  recording_run::RunSettings motion = run("2026-03-28 10:14:40", "2026-03-28 10:15:40", 4);
  const std::string camera = "Camera" + std::to_string(kMotionCamera + 1);
  for (int day = 0; day < 7; ++day) {
    motion.settings.push_back({camera, "ScheduleDay" + std::to_string(day),
                               "6,6,6,6,6,6,6,6,6,6,6,6,6,6,6,6,6,6,6,6,6,6,6,6"});
  }
  for (const auto& [key, value] : {std::pair{"SaveSpeedCtrl", "1"}, std::pair{"NormalSaveFrame", "0"},
                                   std::pair{"EventSaveFrame", "990"}, std::pair{"PreSave", "0"},
                                   std::pair{"PostSave", "1"}, std::pair{"MD_Compare", "0"},
                                   std::pair{"MD_Count", "1"}, std::pair{"MD_POS1", "0,0,176,120"},
                                   std::pair{"MD_Percent", "2"}, std::pair{"MD_CheckInterval", "5000"},
                                   std::pair{"Motion_Event", "1"}}) {
    motion.settings.push_back({camera, key, value});
  }
  const std::string board = std::to_string(kMotionCamera + 1);
  motion.steps.push_back({std::chrono::seconds(20), "motion " + board + " 0 0 176 120"});
  motion.steps.push_back({std::chrono::seconds(40), "motion " + board + " off"});
  // The motion camera records on motion alone from then on.
  recording_run::RunSettings last = run("2026-03-30 12:00:00", "2026-03-30 12:00:30", 10);
  last.settings = motion.settings;
  return {run("2026-03-27 12:00:00", "2026-03-27 12:00:30", 10), motion, last};
}

inline ThreeDayRecording MakeThreeDays() {
  const std::filesystem::path programs = std::getenv("DVR_TEST_BIN");
  return recording_run::RecordOnce("replay-three-days", recording_run::RecorderStamp(programs, "replay-three-days 1"), [&] {
    for (const recording_run::RunSettings& settings : ThreeDaySettings(programs)) {
      const recording_run::Making made =
          recording_run::MakingOf(recording_run::RecordingRun(settings).Run());
      if (!made.failure.empty()) return made;
    }
    return recording_run::Making{};
  });
}

}  // namespace detail

inline const ThreeDayRecording& ThreeDays() {
  static const ThreeDayRecording recording = detail::MakeThreeDays();
  return recording;
}

}  // namespace replay::testing
