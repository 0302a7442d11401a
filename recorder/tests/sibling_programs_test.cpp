// Finding, starting and ending the programs the recorder supervises, against
// stand-ins in a program folder of the test's own: what each (start, kill)
// does to a running or missing program, the arguments a program is started
// with, the processor a started program is pinned to, and that neither a
// window of the same title from another program nor the network server
// while remote access is off is ever ended.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/win/paths.h"
#include "platform/win/process.h"
#include "platform/win/systime.h"
#include "platform/win/tests/temp_root.h"
#include "platform/win/winmsg.h"
#include "recorder/sibling_programs.h"

namespace recorder {
namespace {

namespace fs = std::filesystem;

class SiblingPrograms : public win::testing::TempRootTest {
 protected:
  void SetUp() override {
    TempRootTest::SetUp();
    folder_ = root_ / "programs";
    fs::create_directories(folder_);
    for (const char* name : {"Notifier", "Collector", "RemoteGate", "WallDisplay"})
      fs::copy_file(win::ProgramFolder() / "sibling_standin", folder_ / name);
  }
  void TearDown() override {
    for (const char* title : {"Notifier", "Collector", "RemoteGate", "WallDisplay"}) {
      if (auto pid = win::GetWindowProcessId(title)) win::EndProcess(*pid, 0);
    }
    TempRootTest::TearDown();
  }
  // The stand-in's pid and arguments, once it has written them.
  std::vector<std::string> ArgsOf(const char* name) const {
    std::vector<std::string> lines;
    std::ifstream in(folder_ / (std::string(name) + ".args"));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  bool Closed(const char* name) const { return fs::exists(folder_ / (std::string(name) + ".closed")); }
  static std::optional<pid_t> Owner(const char* title) { return win::GetWindowProcessId(title); }
  static bool WaitFor(const std::function<bool()>& done) {
    for (int i = 0; i < 300 && !done(); ++i) win::Sleep(10);
    return done();
  }
  fs::path folder_;
};

TEST_F(SiblingPrograms, StartAndKillDoWhatTheTableSays) {
  struct Case {
    const char* name;
    bool runningBefore;
    int start, kill;
    std::optional<bool> found;  // the result (a politely closed one may still be there)
    bool runningAfter;    // a window is there afterwards
    bool samePid;         // when running before and after
    bool closeReceived;
  } cases[] = {
      {"find only, missing", false, 0, 0, false, false, false, false},
      {"find only, running", true, 0, 0, true, true, true, false},
      {"start, missing", false, 1, 0, true, true, false, false},
      {"start, running", true, 1, 0, true, true, true, false},
      {"close politely", true, 0, 2, std::nullopt, false, false, true},
      {"end by force, start again", true, 1, 2, true, true, false, false},
      {"end by force", true, 0, 1, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CSiblingPrograms siblings(folder_);
    fs::remove(folder_ / "Collector.closed");
    std::optional<pid_t> before;
    if (c.runningBefore) {
      ASSERT_TRUE(siblings.FindOrStartProgram(kCollectorProgram, 1, 0));
      before = Owner("Collector");
    }
    const bool found = siblings.FindOrStartProgram(kCollectorProgram, c.start, c.kill);
    if (c.found) {
      EXPECT_EQ(found, *c.found);
    }
    if (c.closeReceived) {
      EXPECT_TRUE(WaitFor([&] { return Closed("Collector") && !win::FindWindow("Collector"); }));
    }
    EXPECT_EQ(win::FindWindow("Collector"), c.runningAfter);
    if (c.runningBefore && c.runningAfter) {
      EXPECT_EQ(Owner("Collector") == before, c.samePid);
    }
    if (!c.closeReceived) {
      EXPECT_FALSE(Closed("Collector"));
    }
    if (auto pid = Owner("Collector")) win::EndProcess(*pid, 0);
    ASSERT_TRUE(WaitFor([] { return !win::FindWindow("Collector"); }));
  }
}

TEST_F(SiblingPrograms, ArgumentsHeartbeatAndPinning) {
  CSiblingPrograms siblings(folder_);
  siblings.SetPinning(true);
  ASSERT_TRUE(siblings.FindOrStartProgram(kWallDisplayProgram, 1, 0, WallDisplayArguments(10, 20, 3, 1)));
  ASSERT_TRUE(WaitFor([&] { return ArgsOf("WallDisplay").size() == 5; }));
  const std::vector<std::string> args = ArgsOf("WallDisplay");
  EXPECT_EQ(std::vector<std::string>(args.begin() + 1, args.end()),
            (std::vector<std::string>{"/x10", "/y20", "/c3", "/g1"}));
  EXPECT_EQ(WindowArgument(1234), std::vector<std::string>{"/h1234"});
  EXPECT_NE(siblings.heartbeatTick(), 0u);
  if (std::thread::hardware_concurrency() >= 2) {
    EXPECT_EQ(win::GetProcessAffinity(*Owner("WallDisplay")), std::optional<uint32_t>(2));
  }
  // A missing executable starts nothing and leaves the tick.
  CSiblingPrograms fresh(folder_);
  EXPECT_FALSE(fresh.FindOrStartProgram(kSpotRouterProgram, 1, 0));
  EXPECT_EQ(fresh.heartbeatTick(), 0u);
  // Unpinned, a started program keeps every processor.
  ASSERT_TRUE(fresh.FindOrStartProgram(kNotifierProgram, 1, 0));
  EXPECT_NE(win::GetProcessAffinity(*Owner("Notifier")), std::optional<uint32_t>(2));
}

TEST_F(SiblingPrograms, OnlyTheProgramItselfIsEndedAndTheServerOnlyWithRemoteAccess) {
  CSiblingPrograms siblings(folder_);
  // A window titled "Collector" that another executable owns.
  auto other = win::StartProcess(
      std::vector<std::string>{(win::ProgramFolder().parent_path() / "bin" / "winmsg").string(),
                               "listen", "Collector"});
  ASSERT_TRUE(other);
  ASSERT_TRUE(WaitFor([] { return win::FindWindow("Collector"); }));
  EXPECT_TRUE(siblings.FindOrStartProgram(kCollectorProgram, 0, 1));
  EXPECT_EQ(Owner("Collector"), other);
  win::EndProcess(*other, 0);

  // Remote access off: the server is neither found, started nor ended.
  CSiblingPrograms withServer(folder_);
  withServer.SetRemoteNetUse(true);
  ASSERT_TRUE(withServer.FindOrStartProgram(kRemoteGateProgram, 1, 0));
  const auto server = Owner("RemoteGate");
  for (int kill : {0, 1, 2}) EXPECT_FALSE(siblings.FindOrStartProgram(kRemoteGateProgram, 1, kill));
  EXPECT_EQ(Owner("RemoteGate"), server);
  EXPECT_FALSE(Closed("RemoteGate"));
  // On: a killed server comes back on the next start.
  EXPECT_TRUE(withServer.FindOrStartProgram(kRemoteGateProgram, 1, 1));
  EXPECT_NE(Owner("RemoteGate"), server);
}

}  // namespace
}  // namespace recorder
