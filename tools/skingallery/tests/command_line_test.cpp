// skingallery's command line, as the other tools answer theirs.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "recorder/tests/recorder_fixture.h"

namespace skingallery {
namespace {

// The status stays -1 unless the program ran and exited by itself, and no case below expects -1.
struct Outcome {
  int status = -1;
  std::string output;
};

Outcome RunGallery(const std::string& arguments) {
  // The arguments go to the shell unquoted, so "one.dat two.dat" arrives as two arguments.
  // Standard error is merged in because the error texts are looked for in the same output as the
  // help.
  const std::string command = (recorder::testing::TestBin() / "skingallery").string() + " " +
                              arguments + " 2>&1";
  Outcome outcome;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return outcome;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) outcome.output += buffer;
  const int status = ::pclose(pipe);
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return outcome;
}

TEST(SkingalleryCommandLine, HelpUnknownOptionsAndUnreadableLogs) {
  const struct {
    const char* arguments;
    int status;
    const char* shows;
  } cases[] = {
      {"--help", 0, "usage: skingallery"},
      {"-h", 0, "usage: skingallery"},
      {"--bogus", 2, "unknown option '--bogus'"},
      {"one.dat two.dat", 2, "usage: skingallery"},
      {"/nonexistent/RecorderLog.dat", 1, "cannot read /nonexistent/RecorderLog.dat"},
  };
  // The first four cases end while the arguments are parsed. The last gets past the creation of
  // QApplication and stops when the log cannot be read, before a skin is loaded.
  for (const auto& c : cases) {
    const Outcome outcome = RunGallery(c.arguments);
    EXPECT_EQ(outcome.status, c.status) << c.arguments;
    EXPECT_NE(outcome.output.find(c.shows), std::string::npos) << c.arguments << ": " << outcome.output;
  }
}

}  // namespace
}  // namespace skingallery
