// The programs Sifter and Sifterm as started by the recorder and the
// playback program: no camera mask ends at once; one copy per program
// name, a second start of the same name brings the first forward and both
// starts tell the recorder's window.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <thread>

#include "common/records/program_records.h"
#include "common/shell/tests/qt_test_app.h"
#include "platform/win/paths.h"
#include "platform/win/winmsg.h"
#include "tools/dvrrecord/child_process.h"

namespace sifter::app {
namespace {

namespace fs = std::filesystem;
using recording_run::ChildProcess;
using recording_run::RunProgram;
using shell::testing::TestBin;

class SifterProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::path(::testing::TempDir()) / ("sifter-program-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_);
    ::setenv("DVR_ROOT", root_.c_str(), 1);
    win::ResetPathCache();
  }
  void TearDown() override {
    ::unsetenv("DVR_ROOT");
    win::ResetPathCache();
    fs::remove_all(root_);
  }
  std::vector<std::string> Environment() const {
    return {"DVR_ROOT=" + root_.string(), "QT_QPA_PLATFORM=offscreen"};
  }
  static bool WaitUntil(const std::function<bool()>& done, int limitMs) {
    for (int waited = 0; !done() && waited < limitMs; waited += 20)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return done();
  }
  fs::path root_;
};

TEST_F(SifterProgram, WithoutACameraMaskItEndsAtOnce) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{},
                                                std::vector<std::string>{"/d20260328143000", "/c2", "/p/x"}}) {
    const recording_run::ProgramOutput run = RunProgram(TestBin() / "Sifter", args, Environment(), 10000);
    EXPECT_EQ(run.status, 2) << run.output;
  }
  EXPECT_FALSE(win::FindWindow("Motion Sift"));
}

TEST_F(SifterProgram, OneCopyPerProgramNameAndTheRecorderIsTold) {
  ChildProcess recorder(TestBin() / "winmsg", root_ / "dvr.txt", {"listen", "DVR", "--count", "2"},
                        Environment(), true);
  ASSERT_TRUE(WaitUntil([] { return win::FindWindow("DVR"); }, 10000));

  ChildProcess first(TestBin() / "Sifter", root_ / "first.txt", {"/a1"}, Environment());
  ASSERT_TRUE(WaitUntil([] { return win::FindWindow("Motion Sift"); }, 15000)) << first.Errors();
  const recording_run::ProgramOutput second = RunProgram(TestBin() / "Sifter", {"/a1"}, Environment(), 10000);
  EXPECT_EQ(second.status, 1) << second.output;

  // The playback program's name has a mutex of its own: it starts beside.
  ChildProcess beside(TestBin() / "Sifterm", root_ / "beside.txt", {"/a1"}, Environment());
  EXPECT_FALSE(beside.Wait(1500)) << beside.Errors();
  beside.Signal(SIGTERM);
  EXPECT_EQ(beside.Wait(10000), 0) << beside.Errors();

  // Both notices arrived: the dialog's start and the refused second start.
  EXPECT_EQ(recorder.Wait(10000), 0);
  const std::string notices = recorder.Errors();
  size_t count = 0;
  for (size_t at = notices.find("0x04CA wParam=0 lParam=0"); at != std::string::npos;
       at = notices.find("0x04CA wParam=0 lParam=0", at + 1))
    ++count;
  EXPECT_EQ(count, 2u) << notices;

  // A close while no search runs ends the program.
  EXPECT_TRUE(win::PostMessage("Motion Sift", win::WM_CLOSE, 0, 0).ok());
  EXPECT_EQ(first.Wait(10000), 0) << first.Errors();
}

}  // namespace
}  // namespace sifter::app
