// The clip window as a user starts it, on a private copy of the shared
// recording (4 cameras, 2026-03-28 23:58 to 2026-03-29 00:02) with accounts
// made by dvrconfig: the jump of the command line, jumps by WM_COPYDATA
// (cut to 16 bytes, a short one refused), a second copy without the window
// title, camera rights, an hour without recording; and, inside the test,
// a jump arriving while the window plays.
#include <gtest/gtest.h>

#include <QImage>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <set>
#include <thread>

#include "common/shell/tests/qt_test_app.h"
#include "eventplayer/event_player_dlg.h"
#include "platform/win/tests/temp_root.h"
#include "replay/engine/tests/replay_recording.h"
#include "tools/dvrrecord/child_process.h"

namespace eventplayer {
namespace {

namespace fs = std::filesystem;
using recording_run::ChildProcess;
using recording_run::RunProgram;
using shell::testing::App;
using shell::testing::PumpUntil;
using shell::testing::TestBin;

bool WaitFor(const std::function<bool()>& done, int limitMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  while (!done() && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  return done();
}

fs::path Artefacts() {
  const fs::path folder = TestBin().parent_path() / "artefacts";
  fs::create_directories(folder);
  return folder;
}

int ColoursInScreen(const QImage& shot) {
  std::set<QRgb> colours;
  for (int y = 20; y < shot.height() - 110; y += 7)
    for (int x = 20; x < shot.width() - 20; x += 7) colours.insert(shot.pixel(x, y));
  return static_cast<int>(colours.size());
}

// A private copy of the shared recording as the system folder, with the
// accounts "ann" (every camera) and "bob" (cameras 0, 1 and 3).
class ClipProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    const replay::testing::ReplayRecording& shared = replay::testing::SharedRecording();
    ASSERT_TRUE(shared.ok()) << shared.failure;
    root_ = std::make_unique<TempRoot>("eventplayer");
    for (const auto& entry : fs::directory_iterator(shared.root)) {
      if (entry.path().filename() == "run") continue;
      fs::copy(entry.path(), root_->path() / entry.path().filename(), fs::copy_options::recursive);
    }
    AddUser("ann", {"--rights", "search"});
    AddUser("bob", {"--rights", "search", "--cameras", "B"});
  }
  void TearDown() override { root_.reset(); }

  void AddUser(const std::string& name, std::vector<std::string> options) {
    std::vector<std::string> args{"user", "add", name};
    args.insert(args.end(), options.begin(), options.end());
    const recording_run::ProgramOutput out =
        RunProgram(TestBin() / "dvrconfig", args, {"DVR_USER_PASSWORD=pw" + name});
    ASSERT_EQ(out.status, 0) << out.output;
  }
  const fs::path& root() const { return root_->path(); }

  std::string CopyData(const std::string& text) {
    return RunProgram(TestBin() / "winmsg", {"copydata", kWindowTitle, "0", "--text", text}).output;
  }
  // Starts the program and waits for its up line.
  std::unique_ptr<ChildProcess> Start(const std::string& name, std::vector<std::string> args) {
    auto child = std::make_unique<ChildProcess>(TestBin() / "EventPlayer", root() / (name + ".err"),
                                                std::move(args),
                                                std::vector<std::string>{"QT_QPA_PLATFORM=offscreen"});
    EXPECT_TRUE(WaitFor([&] { return child->Errors().find("EventPlayer: up") != std::string::npos; },
                        30000))
        << child->Errors();
    return child;
  }
  static bool Logs(const ChildProcess& child, const std::string& line) {
    return WaitFor([&] { return child.Errors().find(line) != std::string::npos; }, 10000);
  }
  static void Stop(ChildProcess& child) {
    child.Signal(SIGTERM);
    EXPECT_EQ(child.Wait(10000), 0) << child.Errors();
    EXPECT_NE(child.Errors().find("EventPlayer: stopped"), std::string::npos);
  }

 private:
  std::unique_ptr<TempRoot> root_;
};

TEST_F(ClipProgram, OpensOnTheJumpAndTakesJumpsFromOtherPrograms) {
  const fs::path shot = Artefacts() / "eventplayer-window.png";
  fs::remove(shot);
  auto first = Start("first", {"/d2026032823595902", "/uann", "--grab", shot.string()});
  ASSERT_TRUE(Logs(*first, "camera 2 at 2026-03-28 23:59:59 shows its frame of 23:59:5"))
      << first->Errors();
  ASSERT_TRUE(WaitFor([&] { return fs::exists(shot); }, 5000));
  const QImage opened(QString::fromStdString(shot.string()));
  ASSERT_FALSE(opened.isNull());
  EXPECT_GT(ColoursInScreen(opened), 20);
  fs::copy_file(shot, Artefacts() / "eventplayer-camera-3-before-midnight.png",
                fs::copy_options::overwrite_existing);

  // A second copy runs without the window title; jumps reach the first.
  auto second = Start("second", {});
  EXPECT_NE(second->Errors().find("no endpoint \"Clip Window\""), std::string::npos)
      << second->Errors();

  // 20 bytes: the first 16 are the jump.
  EXPECT_EQ(CopyData("20260329000100001234"), "1\n");
  EXPECT_TRUE(Logs(*first, "camera 0 at 2026-03-29 00:01:00 shows its frame of 00:0"))
      << first->Errors();
  EXPECT_EQ(CopyData("2026032900"), "0\n");
  EXPECT_TRUE(Logs(*first, "a jump record of 10 bytes refused"));
  EXPECT_EQ(CopyData("2026032900010004"), "0\n");  // camera 4 of 4
  EXPECT_TRUE(Logs(*first, "jump text '2026032900010004' refused"));
  // An hour without recording.
  EXPECT_EQ(CopyData("2026032822300001"), "1\n");
  EXPECT_TRUE(Logs(*first, "Can't find Image")) << first->Errors();
  EXPECT_EQ(second->Errors().find("shows its frame"), std::string::npos);

  Stop(*second);
  Stop(*first);
}

TEST_F(ClipProgram, ShowsOnlyTheCamerasOfTheUsersMask) {
  auto bob = Start("bob", {"/d2026032823595902", "/ubob"});
  EXPECT_NE(bob->Errors().find("user bob, 3 cameras allowed"), std::string::npos) << bob->Errors();
  EXPECT_TRUE(Logs(*bob, "You have no authority to view the camera"));
  EXPECT_EQ(bob->Errors().find("shows its frame"), std::string::npos);
  EXPECT_EQ(CopyData("2026032823595903"), "1\n");
  EXPECT_TRUE(Logs(*bob, "camera 3 at 2026-03-28 23:59:59 shows its frame of 23:59:5"))
      << bob->Errors();
  Stop(*bob);

  // A name the store does not know, one that differs in letter case, and
  // no name at all: no camera.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"/d2026032823595900", "/ucarl"},
        std::vector<std::string>{"/d2026032823595900", "/uAnn"},
        std::vector<std::string>{"/d2026032823595900"}}) {
    auto nobody = Start("nobody", args);
    EXPECT_NE(nobody->Errors().find(", 0 cameras allowed"), std::string::npos) << nobody->Errors();
    EXPECT_TRUE(Logs(*nobody, "You have no authority to view the camera")) << nobody->Errors();
    Stop(*nobody);
  }
}

TEST_F(ClipProgram, AJumpWhilePlayingMovesTheWindowThere) {
  App();
  EventPlayerOptions options;
  options.command.jump = "2026032823595000";
  options.command.user = "ann";
  CEventPlayerDlg dialog(options);
  ASSERT_TRUE(dialog.IsRegistered());
  dialog.StartUp();
  dialog.show();
  CVideoView* screen = dialog.grid().screen(0);
  ASSERT_NE(screen, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return screen->HasFrame(); }, 10000));
  EXPECT_EQ(screen->frame().caption.substr(0, 14), "CAM1  23:59:50");

  dialog.speedList().setCurrentIndex(0);  // -5: every frame, 150 ms apart
  dialog.playForwardButton().click();
  ASSERT_TRUE(PumpUntil([&] { return screen->frame().header.time.wSecond > 50; }, 10000));
  EXPECT_EQ(dialog.player().state(), PlayState::kForward);

  // The jump of another program, while the window plays.
  std::optional<std::string> answer;
  std::thread sender([&] { answer = CopyData("2026032900010001"); });
  ASSERT_TRUE(PumpUntil([&] { return answer.has_value(); }, 10000));
  sender.join();
  EXPECT_EQ(answer, "1\n");
  ASSERT_TRUE(PumpUntil(
      [&] {
        const recstore::tagSAVEPARAM& h = screen->frame().header;
        return h.camera == 1 && h.time.wDay == 29 && h.time.wMinute == 1;
      },
      10000));
  EXPECT_FALSE(dialog.playForwardButton().isChecked());
  EXPECT_EQ(dialog.player().state(), PlayState::kIdle);
  EXPECT_EQ(dialog.timePicker().time(), QTime(0, 1, 0));
  EXPECT_EQ(dialog.cameraList().currentIndex(), 1);

  // Steps forward and back from there, one frame each.
  const int64_t landed = screen->frame().header.time.wSecond * 1000 + screen->frame().header.time.wMilliseconds;
  dialog.stepForwardButton().click();
  dialog.player().Flush();
  ASSERT_TRUE(PumpUntil([&] {
    const auto& t = screen->frame().header.time;
    return t.wSecond * 1000 + t.wMilliseconds > landed;
  }, 5000));
  dialog.stepBackwardButton().click();
  dialog.player().Flush();
  EXPECT_TRUE(PumpUntil([&] {
    const auto& t = screen->frame().header.time;
    return t.wSecond * 1000 + t.wMilliseconds <= landed;
  }, 5000));
  ASSERT_TRUE(dialog.Grab(Artefacts() / "eventplayer-after-jump-while-playing.png"));
}

TEST_F(ClipProgram, GoSeeksTheChosenCameraAtThePickersTime) {
  App();
  EventPlayerOptions options;
  options.command.user = "bob";  // cameras 0, 1 and 3
  CEventPlayerDlg dialog(options);
  dialog.StartUp();
  dialog.show();
  ASSERT_EQ(dialog.cameraList().count(), 4);
  EXPECT_EQ(dialog.cameraList().itemText(3), "CAM4");
  EXPECT_EQ(dialog.speedList().currentText(), "5");
  CVideoView* screen = dialog.grid().screen(0);
  dialog.datePicker().setDate(QDate(2026, 3, 29));
  dialog.timePicker().setTime(QTime(0, 1, 55));
  dialog.cameraList().setCurrentIndex(1);
  dialog.goButton().click();
  ASSERT_TRUE(PumpUntil([&] { return screen->HasFrame(); }, 10000));
  EXPECT_EQ(screen->frame().caption.substr(0, 14), "CAM2  00:01:55");

  // Camera 3 lost its video for 100 s after midnight: the seek lands on a
  // frame of it at or before the time (or of the nearest recorded minute).
  dialog.cameraList().setCurrentIndex(3);
  dialog.goButton().click();
  ASSERT_TRUE(PumpUntil([&] { return screen->frame().header.camera == 3; }, 10000));
  EXPECT_EQ(screen->frame().caption.substr(0, 6), "CAM4  ");
  EXPECT_LE(screen->frame().header.time.wMinute, 1);

  // Camera 2 is not bob's: the screen keeps its frame.
  dialog.cameraList().setCurrentIndex(2);
  dialog.goButton().click();
  dialog.player().Flush();
  PumpUntil([] { return false; }, 200);
  EXPECT_EQ(screen->frame().header.camera, 3);
}

}  // namespace
}  // namespace eventplayer
