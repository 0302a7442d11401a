#pragma once
// A recording that tests share: made once into build/tests/NAME (under a
// file lock: the first test process records, the others wait) and kept
// while the recorder program it was made with, and the version its settings
// give, stay the same. Tests only read it, with DVR_ROOT set to its folder.

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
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

// `version` changes whenever the settings do.
inline CachedRecording RecordOnce(const std::string& name, const std::string& version,
                                  RunSettings settings) {
  namespace fs = std::filesystem;
  CachedRecording r;
  const fs::path programs = std::getenv("DVR_TEST_BIN");
  settings.programs = programs;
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
    const RunResult result = RecordingRun(settings).Run();
    ::unsetenv("DVR_ROOT");
    win::ResetPathCache();
    if (result.ok())
      std::ofstream(stampFile) << stamp.str() << "\n";
    else
      r.failure = result.failure + "\n" + result.errors;
  }
  ::close(lock);
  return r;
}

}  // namespace recording_run
