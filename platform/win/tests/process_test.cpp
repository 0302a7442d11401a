/*
 * Tests how command lines are split and how programs are started, found, waited for, ended and
 * tied to processors. Real programs such as touch, sh and sleep are run, and their files or exit
 * codes show what reached them. Started processes are ended or waited for within the test, so none
 * outlives it by much.
 */
#include "platform/win/process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>

#include "platform/win/tests/temp_root.h"

namespace win {
namespace {

struct ProcessTest : ::testing::Test {
  TempRoot root;
};

bool Contains(const std::vector<pid_t>& pids, pid_t pid) {
  return std::find(pids.begin(), pids.end(), pid) != pids.end();
}

TEST(SplitCommandLine, WindowsQuotingRules) {
  using Args = std::vector<std::string>;
  struct Case {
    const char* line;
    Args args;
  } cases[] = {
      {"", {}},
      {"  a\tb  c ", {"a", "b", "c"}},
      {R"(Replay.exe "/N Admin User" /T20240101120000)", {"Replay.exe", "/N Admin User", "/T20240101120000"}},
      {R"("C:\Program Files\x.exe" "")", {R"(C:\Program Files\x.exe)", ""}},
      {R"(a\\b c\"d "e\\" f)", {R"(a\\b)", R"(c"d)", R"(e\)", "f"}},
      {R"("say ""hi""" x)", {R"(say "hi")", "x"}},
      {R"(ab"c d"e)", {"abc de"}},
      {R"("unterminated arg)", {"unterminated arg"}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitCommandLine(c.line), c.args) << c.line;
}

TEST_F(ProcessTest, StartsWithoutAShellInTheWorkingDirectory) {
  // touch makes one file per argument it gets, so the files show the arguments.
  const auto pid = StartProcess(R"cmd(touch "a b.txt" quote\"d "x;y" "$(id)" * plain)cmd", root.path());
  ASSERT_TRUE(pid);
  EXPECT_EQ(WaitForProcess(*pid, 10000), 0);
  // The files named $(id) and * show that no shell expanded them, and "x;y" that none split the
  // command. Finding them under the root shows the working directory was used.
  for (const char* name : {"a b.txt", "quote\"d", "x;y", "$(id)", "*", "plain"}) {
    EXPECT_TRUE(std::filesystem::exists(root.path() / name)) << name;
  }

  EXPECT_EQ(WaitForProcess(*StartProcess(R"(sh -c "exit 7")"), 10000), 7);
  // A Windows-style program path, its letter case and ".exe" as the suite writes them.
  std::filesystem::create_directories(DriveRoot('c') / "tools");
  std::filesystem::create_symlink("/bin/sh", DriveRoot('c') / "tools" / "sh");
  // Three steps lead to the link: C: becomes the drive folder, TOOLS matches tools, and .EXE is
  // dropped because no file has that name.
  EXPECT_EQ(WaitForProcess(*StartProcess(R"(C:\TOOLS\sh.EXE -c "exit 3")"), 10000), 3);
  // A program that can't be found is reported by StartProcess itself, not later through an exit
  // code.
  EXPECT_FALSE(StartProcess("no-such-program-here.exe"));
  EXPECT_FALSE(StartProcess(""));
}

TEST_F(ProcessTest, FindByNameThenEndPolitely) {
  const auto pid = StartProcess("sleep.EXE 30");  // the suffix is dropped when no such file exists
  ASSERT_TRUE(pid);
  EXPECT_TRUE(IsProcessAlive(*pid));
  // The sleep outlasts the 20 ms wait, and nullopt marks a process that is still running.
  EXPECT_EQ(WaitForProcess(*pid, 20), std::nullopt);
  // Only the last part of the path counts, without regard to case or the .exe suffix.
  for (const char* name : {"sleep", "SLEEP.exe", "C:\\bin\\Sleep.exe", "/usr/bin/sleep"}) {
    EXPECT_TRUE(Contains(FindProcesses(name), *pid)) << name;
  }
  EXPECT_FALSE(Contains(FindProcesses("sleeper"), *pid));
  // Several names in one walk: each answer as its own walk would give it.
  const auto each = FindEachProcess({"sleeper", "SLEEP.exe", "", "/usr/bin/sleep"});
  // Answers come back in the order of the names, and an empty name still takes its place with an
  // empty list.
  ASSERT_EQ(each.size(), 4u);
  EXPECT_FALSE(Contains(each[0], *pid));
  EXPECT_TRUE(Contains(each[1], *pid));
  EXPECT_TRUE(each[2].empty());
  EXPECT_TRUE(Contains(each[3], *pid));

  EXPECT_TRUE(EndProcess(*pid, 5000));
  EXPECT_FALSE(IsProcessAlive(*pid));
  EXPECT_FALSE(Contains(FindProcesses("sleep"), *pid));
}

TEST_F(ProcessTest, EndsByForceWhenTerminationIsIgnored) {
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    ::signal(SIGTERM, SIG_IGN);
    (void)!::write(ready[1], "r", 1);
    while (true) ::pause();
  }
  char byte;
  // Waits until the child ignores SIGTERM. A signal sent sooner would end it at once, and the
  // check of the elapsed time would fail.
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  const uint32_t start = GetTickCount();
  EXPECT_TRUE(EndProcess(child, 100));
  EXPECT_GE(TickDiff(GetTickCount(), start), 100u);  // it had its polite chance first
  EXPECT_FALSE(IsProcessAlive(child));
  ::close(ready[0]);
  ::close(ready[1]);
}

TEST_F(ProcessTest, ProcessorAffinity) {
  const auto own = GetProcessAffinity(0);
  ASSERT_TRUE(own);
  // Bit 0 of the mask stands for processor 0. The test pins a child to it, which can't work where
  // this process may not use it.
  if (!(*own & 1u)) GTEST_SKIP() << "processor 0 is not available here";
  const auto pid = StartProcess("sleep 30");
  ASSERT_TRUE(pid);
  EXPECT_TRUE(SetProcessAffinity(*pid, 1));
  EXPECT_EQ(GetProcessAffinity(*pid), 1u);
  // An empty mask would leave the process no processor to run on, so it must be refused.
  EXPECT_FALSE(SetProcessAffinity(*pid, 0));
  EXPECT_TRUE(EndProcess(*pid, 0));
  EXPECT_FALSE(GetProcessAffinity(*pid));
}

}  // namespace
}  // namespace win
