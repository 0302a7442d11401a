// The main window on the simulated board: a 16-camera split with titles and
// clock (kept as a picture under build/artefacts), the disk gauge fed by the
// database, and the exit that stops everything in order.
#include <QImage>

#include <atomic>
#include <fstream>
#include <thread>

#include "common/config/config_file.h"
#include "common/config/user_store.h"
#include "common/local_ip.h"
#include "platform/win/paths.h"
#include "platform/win/winmsg.h"
#include "recorder/recorder_messages.h"
#include "recorder/ui/recorder_dlg.h"
#include "recorder/tests/dialog_driver.h"
#include "recorder/tests/recorder_fixture.h"

namespace recorder {
namespace {

using testing::PumpUntil;
using testing::TestBin;

class RecorderMainWindow : public testing::RecorderTest {};

TEST_F(RecorderMainWindow, ShowsSixteenCamerasRecordsAndStopsInOrder) {
  Prepare(16);
  CRecorderDlg dialog(1, TestBin());
  ASSERT_TRUE(dialog.StartUp());
  dialog.show();
  EXPECT_EQ(dialog.windowTitle().toStdString(), "DVR");
  EXPECT_TRUE(win::FindWindow("DVR"));
  EXPECT_EQ(dialog.core().currentSplit(), 16);
  EXPECT_EQ(dialog.checkedSplit(), 16);

  // Capture starts half a second after the window shows; frames reach the
  // views and the database.
  ASSERT_TRUE(PumpUntil([&] { return dialog.core().running(); }, 3000));
  EXPECT_TRUE(dialog.core().IsTimerArmed(kTimerTail));
  EXPECT_EQ(dialog.core().TimerPeriod(kTimerSpotSequence), 3000);  // seconds, not ms
  ASSERT_TRUE(PumpUntil(
      [&] {
        for (int camera = 0; camera < 16; ++camera) {
          if (!testing::ShowsPicture(dialog.core().view(camera))) return false;
        }
        return dialog.core().savedFrames() > 16 && dialog.gaugeLevel() > 0;
      },
      8000));
  EXPECT_FALSE(dialog.clockText().empty());
  // The host's address went to the event dispatcher for its notices.
  char address[dvr::kLocalIPTextSize] = {};
  EXPECT_EQ(dialog.core().dispatcher().address(), dvr::GetLocalIPText(address) ? address : "");

  const QImage shot = dialog.grab().toImage();
  const std::filesystem::path folder = TestBin().parent_path() / "artefacts";
  std::filesystem::create_directories(folder);
  ASSERT_TRUE(shot.save(QString::fromStdString((folder / "recorder-16-split.png").string())));
  EXPECT_EQ(shot.size(), QSize(1024, 768));

  // A restart of the capture (as after a remote settings upload) brings the
  // core up again on the same window and starts it half a second later.
  dialog.RequestRestart(1);
  EXPECT_FALSE(dialog.core().running());
  EXPECT_EQ(dialog.core().currentSplit(), 16);
  ASSERT_TRUE(PumpUntil([&] { return dialog.core().running(); }, 3000));
  EXPECT_TRUE(win::FindWindow("DVR"));

  // The reduced panel: the pictures take the width above it.
  dialog.SetDisplayMode(1);
  EXPECT_TRUE(PumpUntil([&] { return testing::ShowsPicture(dialog.core().view(15)); }, 5000));
  EXPECT_EQ(dialog.core().geometry(), CRecorderCore::DefaultScreenRect(1));
  ASSERT_TRUE(dialog.grab().toImage().save(
      QString::fromStdString((folder / "recorder-16-split-reduced.png").string())));
  dialog.SetDisplayMode(2);
  EXPECT_EQ(dialog.core().geometry(), CRecorderCore::DefaultScreenRect(2));
  EXPECT_TRUE(dialog.controls().empty());

  dialog.ExitAndClose(0);
  EXPECT_TRUE(dialog.exited());
  EXPECT_FALSE(dialog.core().running());
  EXPECT_FALSE(dialog.core().databaseOpen());
  EXPECT_EQ(dialog.core().board().state(), boards::CCaptureBoard::kClosed);
  EXPECT_EQ(dialog.core().currentSplit(), -1);
  std::ifstream in(win::ToNativePath("C:\\RecorderLog.dat"));
  const std::string log(std::istreambuf_iterator<char>(in), {});
  for (const char* entry : {"Recorder started", "Recorder restarted", "Recorder ended"}) {
    EXPECT_NE(log.find(entry), std::string::npos) << entry << "\n" << log;
  }
}

// The Auto button runs the page sequence once capture runs and stops it;
// the core's request for a split with a camera shows that camera's page.
TEST_F(RecorderMainWindow, AutoButtonAndSplitRequestTurnThePages) {
  Prepare(16);
  CRecorderDlg dialog(1, TestBin());
  ASSERT_TRUE(dialog.StartUp());
  CRecorderCore& core = dialog.core();
  core.Start();
  for (const PanelControl& control : dialog.controls()) {
    if (control.role == PanelRole::kFunction && control.index == kAuto)
      testing::PressItem(dialog, control.element);
  }
  EXPECT_TRUE(dialog.autoSequence());
  EXPECT_TRUE(core.IsTimerArmed(kTimerScreenSequence));
  dialog.OnCoreNotice(WM_SHOW_SPLIT, 4, 13);
  EXPECT_EQ(core.currentSplit(), 4);
  EXPECT_EQ(core.layout().firstCamera(), 12);
  EXPECT_EQ(dialog.checkedSplit(), 4);
  dialog.RequestRestart(1);  // a restart of capture stops the sequence
  EXPECT_FALSE(dialog.autoSequence());
  EXPECT_FALSE(core.IsTimerArmed(kTimerScreenSequence));
  dialog.ExitAndClose(kExitUser);
}

// A settings upload keeps the layout: the split and page shown when the
// server asked (0x600) come back after the restart that follows, even when
// the screen changed meanwhile; without one the restart keeps the split
// that was shown. The PTZ panel's preset notice is not carried out.
TEST_F(RecorderMainWindow, ARestartShowsTheLayoutKeptForIt) {
  Prepare(16);
  CRecorderDlg dialog(1, TestBin());
  ASSERT_TRUE(dialog.StartUp());
  CRecorderCore& core = dialog.core();
  dialog.OnCoreNotice(WM_SHOW_SPLIT, 4, 13);
  win::LRESULT kept = -1;
  std::atomic<bool> done{false};
  std::thread server([&] {
    kept = win::SendMessage("Dvr", WM_SAVE_LAYOUT, 0, 0).result;
    done = true;
  });
  PumpUntil([&] { return done.load(); }, 5000);
  server.join();
  EXPECT_EQ(kept, 1);
  ASSERT_TRUE(core.SetSplit(16, 0));
  dialog.RequestRestart(1);
  EXPECT_EQ(core.currentSplit(), 4);
  EXPECT_EQ(core.layout().firstCamera(), 12);
  EXPECT_EQ(dialog.checkedSplit(), 4);
  // Kept for one restart only.
  ASSERT_TRUE(core.SetSplit(9, 0));
  dialog.RequestRestart(1);
  EXPECT_EQ(core.currentSplit(), 9);
  EXPECT_EQ(dialog.OnCoreNotice(WM_PTZ_PRESET, 2, 3), 0);
  dialog.ExitAndClose(kExitUser);
}

// A default user who may see cameras 1 to 4: the other cells of split 16
// show "no right", while every camera is still recorded. FrameCount 1 adds
// the saved-frame rates below the pictures.
TEST_F(RecorderMainWindow, RestrictedUserSeesOnlyTheirCameras) {
  Prepare(16);
  dvr::config::ConfigFile().WriteInt("System", "FrameCount", 1);
  dvr::config::UserStore users = dvr::config::UserStore::ForAllUser(0);
  const auto admin = users.Record(0);
  ASSERT_TRUE(admin.has_value());
  ASSERT_TRUE(users.WriteTable(
      {*admin, "guard," + dvr::config::ScramblePassword("watch") + ",00000001000F"}, 1));
  CRecorderDlg dialog(1, TestBin());
  ASSERT_TRUE(dialog.StartUp());
  dialog.show();
  CRecorderCore& core = dialog.core();
  ASSERT_TRUE(PumpUntil(
      [&] {
        // Camera 13 records though it is not shown.
        return testing::FirstViewsShowPictures(4, [&](int c) { return core.view(c); }) &&
               core.view(12)->recorder().recordingIndicator() >= 1 && core.savedFrames() > 32;
      },
      8000));
  for (int camera = 0; camera < 16; ++camera)
    EXPECT_EQ(core.view(camera)->noRight(), camera >= 4) << camera;
  ASSERT_NE(core.frameRates(), nullptr);
  ASSERT_TRUE(PumpUntil([&] { return core.frameRates()->Lines().front().text != "SAVE = 0 f/sec"; },
                        3000));
  dialog.update();
  const std::filesystem::path folder = TestBin().parent_path() / "artefacts";
  std::filesystem::create_directories(folder);
  ASSERT_TRUE(dialog.grab().toImage().save(
      QString::fromStdString((folder / "recorder-16-split-no-right.png").string())));
  dialog.ExitAndClose(kExitUser);
}

}  // namespace
}  // namespace recorder
