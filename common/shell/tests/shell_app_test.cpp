// The application object across processes: single instance, the second
// start's request to bring the first window forward, a crashed first copy,
// and the orderly stop on SIGTERM.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "common/shell/shell_app.h"
#include "platform/win/process.h"
#include "platform/win/tests/child_process.h"
#include "platform/win/tests/temp_root.h"
#include "platform/win/winmsg.h"

namespace {

pid_t StartTestProgram() {
  auto pid = win::StartProcess(std::vector<std::string>{SHELL_TEST_PROGRAM});
  return pid ? *pid : -1;
}

// The title is spelt in lower case on purpose of the lookup: "shelltest" must reach the window
// titled "ShellTest".
bool WindowVisible() { return win::SendMessage("shelltest", win::WM_USER + 1, 0, 0).result == 1; }

}  // namespace

// Three starts share one system folder: the second must yield to the first, and the third must
// succeed although the first was killed without any chance to clean up.
TEST(ShellApp, SecondStartIsDetectedAndNewStartSucceedsAfterSigkill) {
  TempRoot root;
  pid_t first = StartTestProgram();
  ASSERT_GT(first, 0);
  ASSERT_TRUE(WaitUntil([] { return win::FindWindow("ShellTest"); }));
  EXPECT_FALSE(WindowVisible());

  pid_t second = StartTestProgram();
  ASSERT_GT(second, 0);
  EXPECT_EQ(win::WaitForProcess(second, 10000), shell::kExitAlreadyRunning);
  // The request to come forward is posted, not sent, so the second copy may exit before the first
  // has handled it; hence the polling.
  EXPECT_TRUE(WaitUntil(WindowVisible)) << "the first window was not brought forward";

  ::kill(first, SIGKILL);
  // Death by a signal is reported as 128 plus its number, here 128 + 9 = 137.
  EXPECT_EQ(win::WaitForProcess(first, 10000), 128 + SIGKILL);
  EXPECT_FALSE(win::FindWindow("ShellTest"));

  pid_t third = StartTestProgram();
  ASSERT_GT(third, 0);
  ASSERT_TRUE(WaitUntil([] { return win::FindWindow("ShellTest"); }));
  ::kill(third, SIGTERM);
  // Exit code 0 shows that SIGTERM went through the event loop and ExitInstance rather than
  // killing the process.
  EXPECT_EQ(win::WaitForProcess(third, 10000), 0);
  EXPECT_FALSE(win::FindWindow("ShellTest"));
}

TEST(ShellApp, FaultReachesTheCrashClient) {
  TempRoot root;
  // OnCrash writes to standard error, while popen captures standard output, so the two are joined.
  FILE* program = ::popen((std::string(SHELL_TEST_PROGRAM) + " crash 2>&1").c_str(), "r");
  ASSERT_TRUE(program);
  std::string output;
  char buffer[512];
  while (size_t n = std::fread(buffer, 1, sizeof buffer, program)) output.append(buffer, n);
  int status = ::pclose(program);
  // popen starts a shell. Its status shows the signal itself if the shell replaced itself with the
  // program, or a non-zero exit code if it waited for it.
  EXPECT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) != 0));
  EXPECT_NE(output.find(" - Registers"), std::string::npos) << output;
}
