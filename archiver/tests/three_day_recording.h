#pragma once
// The longer recording of the backup tests: build/bin/Recorder on 16
// simulated cameras at 352 x 240, recording drives D and E, in volumes of
// 2 MiB and 15 slots a drive (14 of them for recordings), on three days
// under a faked clock 20 times as fast: 2026-10-24 10:00 to 10:03,
// 2026-10-25 10:00 to 10:02 (the day daylight saving ends in much of
// Europe) and 2026-10-26 10:00 to 10:02. The recording (some 9 MB a minute,
// about 34 volumes) fills D, then E, and goes round into D again, ending
// about halfway through it: D's ring has wrapped; D holds the 26th and some
// of the 24th, E the rest of the 24th and the 25th. Made once per build
// into build/tests/archiver-three-days (recording_run::RecordOnce); tests only
// read it, or a private copy of it (ThreeDayCopyTest).

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/win/paths.h"
#include "tools/dvrrecord/cached_recording.h"

namespace archiver::testing {

inline constexpr int kThreeDayCameras = 16;

inline const recording_run::CachedRecording& ThreeDayRecording() {
  static const recording_run::CachedRecording made = [] {
    const std::filesystem::path programs = std::getenv("DVR_TEST_BIN");
    std::vector<recording_run::RunSettings> runs;
    for (const auto& [from, to] : {std::pair{"2026-10-24 10:00", "2026-10-24 10:03"},
                                   std::pair{"2026-10-25 10:00", "2026-10-25 10:02"},
                                   std::pair{"2026-10-26 10:00", "2026-10-26 10:02"}}) {
      recording_run::RunSettings s;
      s.programs = programs;
      s.cameras = kThreeDayCameras;
      s.from = recording_run::ParseLocalTime(from).value();
      s.to = recording_run::ParseLocalTime(to).value();
      s.speed = 20;
      s.stepsFromCapture = true;
      s.drives = "DE";
      s.volumeKiB = 2048;
      s.slots = 15;
      runs.push_back(s);
    }
    return recording_run::RecordOnce(
        "archiver-three-days", recording_run::RecorderStamp(programs, "archiver-three-days 4"),
        [&] {
          for (const recording_run::RunSettings& run : runs) {
            const recording_run::Making made =
                recording_run::MakingOf(recording_run::RecordingRun(run).Run());
            if (!made.failure.empty()) return made;
          }
          return recording_run::Making{};
        });
  }();
  return made;
}

// A test on the recording: DVR_ROOT names its folder meanwhile, and target_
// is a private folder for the copies.
class ThreeDayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto& r = ThreeDayRecording();
    ASSERT_TRUE(r.ok()) << r.failure;
    UseRoot(r.root);
    std::string tmpl = (std::filesystem::temp_directory_path() / "archiver-3day-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    target_ = tmpl;
  }
  void TearDown() override {
    ::unsetenv("DVR_ROOT");
    win::ResetPathCache();
    std::error_code ec;
    std::filesystem::remove_all(target_, ec);
  }
  static void UseRoot(const std::filesystem::path& root) {
    ::setenv("DVR_ROOT", root.c_str(), 1);
    win::ResetPathCache();
  }
  std::filesystem::path target_;
};

// The same on a private copy of the recording's system folder (target_/root),
// which the test may change.
class ThreeDayCopyTest : public ThreeDayTest {
 protected:
  void SetUp() override {
    ThreeDayTest::SetUp();
    if (HasFatalFailure()) return;
    root_ = target_ / "root";
    std::filesystem::create_directories(root_);
    // Without run/: the live state of programs is not copied.
    for (const char* folder : {"drives", "windows", "registry"}) {
      std::error_code ec;
      std::filesystem::copy(ThreeDayRecording().root / folder, root_ / folder,
                            std::filesystem::copy_options::recursive, ec);
      ASSERT_FALSE(ec) << folder << ": " << ec.message();
    }
    UseRoot(root_);
  }
  std::filesystem::path root_;
};

}  // namespace archiver::testing
