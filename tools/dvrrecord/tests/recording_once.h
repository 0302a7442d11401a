#pragma once
// A recording that many test processes read, made once per build: ctest runs
// every test in a process of its own, so the runs are recorded into
// build/tests/<name> under a file lock (the first process records, the
// others wait) and kept while the recorder program they were made with and
// the caller's version of their settings stay the same.

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/win/paths.h"
#include "tools/dvrrecord/recording_run.h"

namespace recording_run::testing {

struct MadeRecording {
  std::filesystem::path root;  // the system folder the runs recorded into
  std::string failure;
  bool ok() const { return failure.empty(); }
};

// Records the runs in order into one system folder (each run's program
// folder is the build's), unless it holds them already.
inline MadeRecording MakeOnce(const std::string& name, int version, std::vector<RunSettings> runs) {
  namespace fs = std::filesystem;
  MadeRecording r;
  const fs::path programs = std::getenv("DVR_TEST_BIN");
  const fs::path base = programs.parent_path() / "tests";
  r.root = base / name;
  const fs::path stampFile = base / (name + ".stamp");
  const int lock = ::open((base / (name + ".lock")).c_str(), O_CREAT | O_RDWR, 0600);
  if (lock < 0 || ::flock(lock, LOCK_EX) != 0) {
    r.failure = "cannot lock the recording's folder";
    if (lock >= 0) ::close(lock);
    return r;
  }
  std::error_code ec;
  const fs::path recorder = programs / "Recorder";
  std::ostringstream stamp;
  stamp << name << " " << version << " " << fs::file_size(recorder, ec) << " "
        << fs::last_write_time(recorder, ec).time_since_epoch().count();
  std::string made;
  std::getline(std::ifstream(stampFile), made);
  if (made != stamp.str()) {
    fs::remove(stampFile, ec);
    fs::remove_all(r.root, ec);
    fs::create_directories(r.root, ec);
    ::setenv("DVR_ROOT", r.root.c_str(), 1);
    win::ResetPathCache();
    for (RunSettings& run : runs) {
      run.programs = programs;
      const RunResult result = RecordingRun(run).Run();
      if (!result.ok()) {
        r.failure = "the run from " + FormatLocalTime(run.from) + ": " + result.failure + "\n" +
                    result.errors;
        break;
      }
    }
    ::unsetenv("DVR_ROOT");
    win::ResetPathCache();
    if (r.ok()) std::ofstream(stampFile) << stamp.str() << "\n";
  }
  ::close(lock);
  return r;
}

}  // namespace recording_run::testing
