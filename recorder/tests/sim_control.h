#pragma once
// Runs the suite's command-line tools as an operator would: m4sim-ctl to
// steer the simulated board of the test's own process, dvrlog to read the
// event log.

#include <cstdio>
#include <string>

#include "recorder/tests/recorder_fixture.h"

namespace recorder::testing {

// What a tool of the program folder printed.
inline std::string RunTool(const std::string& tool, const std::string& arguments) {
  const std::string command = (TestBin() / tool).string() + " " + arguments + " 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return "ERR popen";
  std::string output;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
  ::pclose(pipe);
  return output;
}

// m4sim-ctl answers "OK ..." or "ERR ...".
inline std::string SimControl(const std::string& arguments) {
  return RunTool("m4sim-ctl", arguments);
}

}  // namespace recorder::testing
