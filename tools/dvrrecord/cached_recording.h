#pragma once
// A recording that tests share: made once per build into build/tests/NAME
// (under a file lock: the first test process records, the others wait) and
// kept while its stamp (the recorder program it was made with, and a version
// that changes with the settings) stays the same. Tests only read it, with
// DVR_ROOT set to its folder.

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "platform/win/paths.h"
#include "tools/dvrrecord/recording_run.h"

namespace recording_run {

struct CachedRecording {
  std::filesystem::path root;
  std::string failure;
  bool ok() const { return failure.empty(); }
};

// The recorder program's size and time, after a name and a version.
inline std::string RecorderStamp(const std::filesystem::path& programs, const std::string& what) {
  std::error_code ec;
  const std::filesystem::path recorder = programs / "Recorder";
  std::ostringstream out;
  out << what << " " << std::filesystem::file_size(recorder, ec) << " "
      << std::filesystem::last_write_time(recorder, ec).time_since_epoch().count();
  return out.str();
}

// What one making of a recording came to.
struct Making {
  std::string failure;  // empty when it went well
  // False when the machine was too busy for the recording to be whole (the
  // board left frames out): it is made again.
  bool whole = true;
};

// Frame intervals a run's board may leave out, a few scheduling hiccups,
// with the recording still whole: half a second at 30 frames a second.
inline constexpr uint64_t kSkippedFramesAllowed = 15;

inline Making MakingOf(const RunResult& result) {
  if (!result.ok()) return {result.failure + "\n" + result.errors};
  const uint64_t skipped = result.skippedFrames.value_or(0);
  if (skipped > kSkippedFramesAllowed)
    return {"the board left out " + std::to_string(skipped) +
                " frames a camera: the recorder was held past their time (the machine too busy)",
            false};
  return {};
}

// Runs `record` into build/tests/<name> with DVR_ROOT set to it, unless a
// recording of the same stamp is there; a recording that comes out not
// whole is made again, up to three times.
inline CachedRecording RecordOnce(const std::string& name, const std::string& stamp,
                                  const std::function<Making()>& record) {
  namespace fs = std::filesystem;
  constexpr int kMakings = 3;
  CachedRecording r;
  const fs::path base = fs::path(std::getenv("DVR_TEST_BIN")).parent_path() / "tests";
  r.root = base / name;
  const fs::path stampFile = base / (name + ".stamp");
  // Not handed to the recorder the making starts: a recorder left running
  // by a test that was killed would hold every later test back.
  const int lock = ::open((base / (name + ".lock")).c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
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
    const char* previous = std::getenv("DVR_ROOT");
    const std::string saved = previous != nullptr ? previous : "";
    Making making;
    for (int attempt = 1; attempt <= kMakings; ++attempt) {
      fs::remove_all(r.root, ec);
      fs::create_directories(r.root, ec);
      ::setenv("DVR_ROOT", r.root.c_str(), 1);
      win::ResetPathCache();
      making = record();
      if (making.whole) break;
      std::fprintf(stderr, "%s: %s%s\n", name.c_str(), making.failure.c_str(),
                   attempt < kMakings ? "; recording it again" : "");
    }
    r.failure = making.whole ? making.failure
                             : making.failure + ", in each of " + std::to_string(kMakings) +
                                   " recordings";
    if (saved.empty()) ::unsetenv("DVR_ROOT");
    else ::setenv("DVR_ROOT", saved.c_str(), 1);
    win::ResetPathCache();
    if (r.ok()) std::ofstream(stampFile) << stamp << "\n";
  }
  ::close(lock);
  return r;
}

// One RecordingRun of `settings` (its program folder: the tests' DVR_TEST_BIN).
inline CachedRecording RecordOnce(const std::string& name, const std::string& version,
                                  RunSettings settings) {
  settings.programs = std::getenv("DVR_TEST_BIN");
  return RecordOnce(name, RecorderStamp(settings.programs, name + " " + version),
                    [&] { return MakingOf(RecordingRun(settings).Run()); });
}

}  // namespace recording_run
