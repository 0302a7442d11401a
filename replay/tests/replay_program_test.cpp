// The program as a user starts it, on the shared recording (4 cameras,
// 2026-03-28 23:58 to 2026-03-29 00:02): "/d... /u..." opens on camera 2's
// frame at or before that second (pictures under build/artefacts), a jump
// by WM_COPYDATA moves the running window, 15 bytes are refused, an hour
// without recording says so; a second start raises the first window.
#include <gtest/gtest.h>

#include <QImage>

#include <chrono>
#include <filesystem>
#include <set>
#include <thread>

#include "platform/win/named_mutex.h"
#include "platform/win/tests/temp_root.h"
#include "replay/engine/tests/replay_recording.h"
#include "replay/tests/replay_fixture.h"
#include "replay/ui/replay_dlg.h"
#include "tools/dvrrecord/child_process.h"

namespace replay {
namespace {

namespace fs = std::filesystem;
using recording_run::ChildProcess;
using recording_run::RunProgram;
using testing::App;
using testing::PumpUntil;
using testing::TestBin;

bool WaitFor(const std::function<bool()>& done, int limitMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  while (!done() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  return done();
}

fs::path Artefacts() {
  const fs::path folder = TestBin().parent_path() / "artefacts";
  fs::create_directories(folder);
  return folder;
}

// The display area holds a picture: many colours, not the empty view's one.
int ColoursInDisplay(const QImage& shot) {
  std::set<QRgb> colours;
  for (int y = 40; y < 590; y += 7) {
    for (int x = 20; x < 720; x += 7) colours.insert(shot.pixel(x, y));
  }
  return static_cast<int>(colours.size());
}

std::string CopyData(const std::string& text) {
  return RunProgram(TestBin() / "winmsg", {"copydata", kWindowTitle, "0", "--text", text}).output;
}

class ReplayProgram : public testing::PrivateRecordingTest {};

TEST_F(ReplayProgram, OpensOnTheJumpAndTakesJumpsWhileRunning) {
  const fs::path shot = Artefacts() / "replay-window.png";
  fs::remove(shot);
  const fs::path errors = root() / "replay.err";
  ChildProcess replay(TestBin() / "Replay", errors, {"/d2026032823595902", "/uadmin", "--grab", shot.string()},
                      {"QT_QPA_PLATFORM=offscreen"});
  ASSERT_TRUE(replay.started());
  ASSERT_TRUE(WaitFor([&] { return replay.Errors().find("Replay: up") != std::string::npos; }, 30000))
      << replay.Errors();
  EXPECT_NE(replay.Errors().find("camera 2 at 2026-03-28 23:59:59 shows its frame of 23:59:5"), std::string::npos)
      << replay.Errors();
  QImage first(QString::fromStdString(shot.string()));
  ASSERT_FALSE(first.isNull());
  EXPECT_GT(ColoursInDisplay(first), 20);
  const fs::file_time_type firstTime = fs::last_write_time(shot);
  fs::copy_file(shot, Artefacts() / "replay-jump-camera-2.png", fs::copy_options::overwrite_existing);

  EXPECT_EQ(CopyData("2026032900010001"), "1\n");
  ASSERT_TRUE(WaitFor([&] { return replay.Errors().find("camera 1 at 2026-03-29 00:01:00 shows its frame of 00:0") != std::string::npos; }, 10000))
      << replay.Errors();
  ASSERT_TRUE(WaitFor([&] { return fs::last_write_time(shot) != firstTime; }, 5000));
  fs::copy_file(shot, Artefacts() / "replay-jump-camera-1-after-midnight.png", fs::copy_options::overwrite_existing);

  EXPECT_EQ(CopyData("202603290001000"), "0\n");
  EXPECT_TRUE(WaitFor([&] { return replay.Errors().find("15 bytes refused") != std::string::npos; }, 5000));
  EXPECT_EQ(CopyData("2026032822300001"), "1\n");
  EXPECT_TRUE(WaitFor([&] { return replay.Errors().find("There is no recording at that time.") != std::string::npos; }, 5000))
      << replay.Errors();

  replay.Signal(SIGTERM);
  EXPECT_EQ(replay.Wait(10000), 0) << replay.Errors();
  EXPECT_NE(replay.Errors().find("Replay: stopped"), std::string::npos);
}

// A second start finds the first copy and asks its window forward, then ends.
TEST(ReplaySecondStart, RaisesTheFirstWindow) {
  App();
  TempRoot root;
  ASSERT_TRUE(win::IsFirstInstance("Replay"));
  ReplayOptions options;
  options.handOver = true;
  options.programFolder = TestBin();
  CReplayDlg dialog(std::make_unique<testing::FakeEngine>(), options);
  ASSERT_TRUE(dialog.StartUp());
  dialog.showMinimized();
  ASSERT_TRUE(PumpUntil([&] { return dialog.isMinimized(); }, 2000));
  const fs::path errors = root.path() / "second.err";
  ChildProcess second(TestBin() / "Replay", errors, {"/d2026032823595902"}, {"QT_QPA_PLATFORM=offscreen"});
  std::optional<int> status;
  ASSERT_TRUE(PumpUntil([&] { return (status = second.Wait(0)).has_value(); }, 20000));
  EXPECT_EQ(status, 1);
  EXPECT_NE(second.Errors().find("another copy is running"), std::string::npos) << second.Errors();
  EXPECT_TRUE(PumpUntil([&] { return !dialog.isMinimized(); }, 3000));
  EXPECT_EQ(dynamic_cast<testing::FakeEngine&>(dialog.engine()).seeks.load(), 0);  // its jump is not passed on
}

}  // namespace
}  // namespace replay
