#pragma once
// Steers the simulated board of the test's own process through m4sim-ctl,
// as an operator would.

#include <cstdio>
#include <string>

#include "recorder/tests/recorder_fixture.h"

namespace recorder::testing {

// The tool's output (it answers "OK ..." or "ERR ...").
inline std::string SimControl(const std::string& arguments) {
  const std::string command = (TestBin() / "m4sim-ctl").string() + " " + arguments + " 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return "ERR popen";
  std::string output;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
  ::pclose(pipe);
  return output;
}

}  // namespace recorder::testing
