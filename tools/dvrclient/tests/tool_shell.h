#pragma once
// The tests' way to run a command line (the tool, ffprobe) and what they
// read of its output.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <sys/wait.h>

namespace dvrclient::testing {

struct ToolRun {
  int exitCode;
  std::string output;
};

// Runs the command through the shell, standard error joined to the output.
inline ToolRun Shell(const std::string& command) {
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  std::string output;
  char buffer[512];
  while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  const int status = ::pclose(pipe);
  return {WEXITSTATUS(status), output};
}

// Frames ffprobe decodes from a raw MPEG-4 stream file, -1 when it fails.
inline int DecodedFrames(const std::filesystem::path& file) {
  const ToolRun run = Shell(
      "ffprobe -v error -f m4v -count_frames -select_streams v:0 "
      "-show_entries stream=nb_read_frames -of csv=p=0 '" +
      file.string() + "'");
  return run.exitCode == 0 ? std::atoi(run.output.c_str()) : -1;
}

}  // namespace dvrclient::testing
