#pragma once
// The system folder of a test program, one for the whole program (DVR_ROOT,
// removed at its end: the disc writer's library keeps the folder it first
// saw), and at most one real recording in it: build/bin/Recorder records its
// 4 simulated cameras headless for a while and is stopped with SIGTERM. The
// volume files it wrote are what the disc writer's tests burn.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/win/paths.h"
#include "platform/win/tests/temp_root.h"
#include "tools/dvrrecord/recording_run.h"

namespace discwriter::testing {

// A volume file of only its header holds no frames yet.
inline constexpr uintmax_t kVolumeHeaderBytes = 584;

struct Recording {
  std::filesystem::path root;                  // the system folder
  std::filesystem::path data;                  // drives/d/M4DATA
  std::vector<std::filesystem::path> volumes;  // its volume files holding frames, in name order
  std::time_t from = 0;                        // the start of the recording
  std::string failure;                         // empty when the run went well
};

inline const std::filesystem::path& ProgramRoot() {
  static TempRoot root("dvr-burn");
  return root.path();
}

// Records on the first call (for `seconds` of capture, in volumes of
// `volumeKiB`), then gives the same recording.
inline const Recording& TheRecording(int seconds, uint32_t volumeKiB) {
  static const Recording recording = [&] {
    Recording r;
    r.root = ProgramRoot();
    recording_run::RunSettings s;
    s.programs = std::getenv("DVR_TEST_BIN");
    s.cameras = 4;
    s.from = std::time(nullptr);
    s.to = s.from + seconds;
    s.stepsFromCapture = true;
    s.volumeKiB = volumeKiB;
    r.from = s.from;
    const recording_run::RunResult result = recording_run::RecordingRun(s).Run();
    r.failure = result.failure;
    win::ResetPathCache();
    r.data = win::ToNativePath("D:\\M4DATA");
    std::error_code ec;
    for (std::filesystem::directory_iterator it(r.data, ec), end; !ec && it != end; ++it)
      if (it->path().filename().string().rfind("M4DATA", 0) == 0 &&
          it->path().extension() == ".DAT" && it->file_size(ec) > kVolumeHeaderBytes)
        r.volumes.push_back(it->path());
    std::sort(r.volumes.begin(), r.volumes.end());
    return r;
  }();
  return recording;
}

}  // namespace discwriter::testing
