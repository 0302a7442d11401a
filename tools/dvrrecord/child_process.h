#pragma once
// A program of the program folder run as its own process, with extra
// environment entries, standard input from /dev/null and standard error
// (and, when asked, standard output) kept in a file for the caller to read.
// It is sent SIGTERM when the thread that started it ends, so that a caller
// killed before it could stop the child leaves nothing running.

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace recording_run {

class ChildProcess {
 public:
  // `environment`: NAME=VALUE entries that replace or join the inherited ones.
  ChildProcess(const std::filesystem::path& program, const std::filesystem::path& errorFile,
               std::vector<std::string> args = {}, std::vector<std::string> environment = {},
               bool outputToErrorFile = false);
  ~ChildProcess();  // a child still running is killed
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool started() const { return pid_ > 0; }
  void Signal(int signal) const;
  // The exit status once it has ended within the time; 128 + signal when a
  // signal ended it.
  std::optional<int> Wait(int limitMs);
  // What the child wrote to its error file so far.
  std::string Errors() const;

 private:
  std::filesystem::path errorFile_;
  pid_t pid_ = -1;
  std::optional<int> exit_;
};

struct ProgramOutput {
  std::optional<int> status;  // none: it did not start or end within the time
  std::string output;         // standard output and error together
};

// Runs a program to its end (at most limitMs) and gives what it printed.
ProgramOutput RunProgram(const std::filesystem::path& program, std::vector<std::string> args,
                         std::vector<std::string> environment = {}, int limitMs = 10000);

}  // namespace recording_run
