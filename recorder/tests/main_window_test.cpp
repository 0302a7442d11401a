// The main window on the simulated board: a 16-camera split with titles and
// clock (kept as a picture under build/artefacts), the disk gauge fed by the
// database, and the exit that stops everything in order.
#include <QImage>

#include <fstream>

#include "platform/win/paths.h"
#include "platform/win/winmsg.h"
#include "recorder/ui/recorder_dlg.h"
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

}  // namespace
}  // namespace recorder
