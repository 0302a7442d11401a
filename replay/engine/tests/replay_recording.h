#pragma once
// The recording the playback tests read: build/bin/Recorder on 4 simulated
// cameras at 352 x 240 under a faked clock from 2026-03-28 23:58 to
// 2026-03-29 00:02 (20 times as fast), in volumes of 512 KiB (several
// volume changes a minute), sound on cameras 0 and 1, camera 3 cut for 5 s
// of real time (100 s of the faked clock, after midnight) from 130 s after
// the capture began.
//
// ctest runs every test in a process of its own, so the recording is made
// once into build/tests/replay-recording (under a file lock: the first
// process records, the others wait) and kept while the recorder program it
// was made with stays the same. Tests only read it, with DVR_ROOT set to
// its folder (RecordedTest).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "platform/win/paths.h"
#include "tools/dvrrecord/recording_run.h"

namespace replay::testing {

inline constexpr int kRecordedCameras = 4;
inline constexpr int kCutCamera = 3;  // 0-based; the board numbers it 4
inline constexpr int kRunSpeed = 20;

struct ReplayRecording {
  std::filesystem::path root;
  std::string failure;
  bool ok() const { return failure.empty(); }
};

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

// Makes a recording once per build: under a file lock in build/tests, the
// first process runs `record` into build/tests/<name> with DVR_ROOT set to
// it (the others wait) and keeps it while `stamp` stays the same. Gives the
// folder, or a failure: what `record` gave (empty when it went well).
inline ReplayRecording RecordOnce(const std::string& name, const std::string& stamp,
                                  const std::function<std::string()>& record) {
  ReplayRecording r;
  const fs::path base = fs::path(std::getenv("DVR_TEST_BIN")).parent_path() / "tests";
  r.root = base / name;
  const fs::path stampFile = base / (name + ".stamp");
  const int lock = ::open((base / (name + ".lock")).c_str(), O_CREAT | O_RDWR, 0600);
  if (lock < 0 || ::flock(lock, LOCK_EX) != 0) {
    r.failure = "cannot lock the recording's folder";
    if (lock >= 0) ::close(lock);
    return r;
  }
  std::string made;
  std::getline(std::ifstream(stampFile), made);
  if (made != stamp) {
    std::error_code ec;
    fs::remove(stampFile, ec);
    fs::remove_all(r.root, ec);
    fs::create_directories(r.root, ec);
    const char* previous = std::getenv("DVR_ROOT");
    const std::string saved = previous != nullptr ? previous : "";
    ::setenv("DVR_ROOT", r.root.c_str(), 1);
    win::ResetPathCache();
    r.failure = record();
    if (saved.empty()) {
      ::unsetenv("DVR_ROOT");
    } else {
      ::setenv("DVR_ROOT", saved.c_str(), 1);
    }
    win::ResetPathCache();
    if (r.ok()) std::ofstream(stampFile) << stamp << "\n";
  }
  ::close(lock);
  return r;
}

// The recorder program's size and time, after a name and a version.
inline std::string RecorderStamp(const fs::path& programs, const std::string& what) {
  std::error_code ec;
  const fs::path recorder = programs / "Recorder";
  std::ostringstream out;
  out << what << " " << fs::file_size(recorder, ec) << " "
      << fs::last_write_time(recorder, ec).time_since_epoch().count();
  return out.str();
}

inline ReplayRecording Make() {
  const fs::path programs = std::getenv("DVR_TEST_BIN");
  return RecordOnce("replay-recording", RecorderStamp(programs, "replay-recording 2"), [&] {
    const recording_run::RunResult result = recording_run::RecordingRun(RecordingSettings(programs)).Run();
    return result.ok() ? std::string() : result.failure + "\n" + result.errors;
  });
}

}  // namespace detail

inline const ReplayRecording& SharedRecording() {
  static const ReplayRecording recording = detail::Make();
  return recording;
}

// A test on the shared recording: DVR_ROOT names its folder meanwhile.
class RecordedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const ReplayRecording& r = SharedRecording();
    ASSERT_TRUE(r.ok()) << r.failure;
    ::setenv("DVR_ROOT", r.root.c_str(), 1);
    win::ResetPathCache();
  }
  void TearDown() override {
    ::unsetenv("DVR_ROOT");
    win::ResetPathCache();
  }
};

}  // namespace replay::testing
