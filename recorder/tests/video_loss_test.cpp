// A camera cut on the simulated board: its cell turns to the blue no-video
// cell (kept as a picture under build/artefacts), nothing of it is
// recorded until its video returns, with a key frame, and the loss and its
// end are logged. The main window's camera button blinks during the loss;
// the indicators of recording cameras are lit.
#include <QImage>

#include <string>

#include "platform/win/systime.h"
#include "recorder/ui/recorder_dlg.h"
#include "recorder/tests/recorded_frames.h"
#include "recorder/tests/sim_control.h"

namespace recorder {
namespace {

using testing::PumpUntil;
using testing::TestBin;

constexpr int kCut = 2;

class RecorderVideoLoss : public testing::RecorderTest {};

bool IsBlue(QColor c) { return c.blue() > 200 && c.red() < 60 && c.green() < 60; }

TEST_F(RecorderVideoLoss, ACutCameraShowsNoVideoAndIsNotRecordedUntilItReturns) {
  Prepare(4);
  const win::SYSTEMTIME started = win::GetLocalTime();
  CRecorderDlg dialog(1, TestBin());
  ASSERT_TRUE(dialog.StartUp());
  dialog.show();
  CRecorderCore& core = dialog.core();
  ASSERT_TRUE(PumpUntil(
      [&] {
        for (int camera = 0; camera < 4; ++camera)
          if (!testing::ShowsPicture(core.view(camera))) return false;
        return core.savedFrames() > 30;
      },
      8000));

  ASSERT_EQ(testing::SimControl("loss " + std::to_string(kCut + 1) + " on").substr(0, 2), "OK");
  channel::CChannelView* cut = core.view(kCut);
  ASSERT_TRUE(PumpUntil(
      [&] {
        const QImage cell = cut->CellPicture();
        return cut->recorder().lossState() != 0 && !cell.isNull() &&
               IsBlue(cell.pixelColor(4, cell.height() / 2));
      },
      5000))
      << "loss " << cut->recorder().lossState() << ", status " << cut->recorder().displayStatus();
  const int64_t lossSeen = testing::Milliseconds(win::GetLocalTime());
  PumpUntil([] { return false; }, 200);  // the repaint
  const QImage shot = dialog.grab().toImage();
  const std::filesystem::path folder = TestBin().parent_path() / "artefacts";
  std::filesystem::create_directories(folder);
  ASSERT_TRUE(shot.save(QString::fromStdString((folder / "recorder-video-loss.png").string())));
  const QPoint inCell = cut->mapTo(&dialog, QPoint(4, cut->height() / 2));
  EXPECT_TRUE(IsBlue(shot.pixelColor(inCell)));
  EXPECT_TRUE(testing::ShowsPicture(core.view(kCut + 1)));
  EXPECT_EQ(core.view(kCut + 1)->recorder().lossState(), 0);
  const CPanelStates& panel = dialog.panelStates();
  EXPECT_TRUE(panel.Blinking());
  EXPECT_TRUE(panel.IsOn({PanelRole::kCameraLamp, kCut + 1, 0}));
  EXPECT_FALSE(panel.IsOn({PanelRole::kCameraLamp, kCut, 0}));
  // The camera's button widget hides and shows again on the blink timer.
  CSkinPushButton* cutButton = nullptr;
  for (const PanelControl& control : dialog.controls())
    if (control.role == PanelRole::kCameraButton && control.index == kCut)
      cutButton = dialog.buttonOf(control.element);
  ASSERT_NE(cutButton, nullptr);
  const bool hiddenBefore = cutButton->isHidden();
  ASSERT_TRUE(PumpUntil([&] { return cutButton->isHidden() != hiddenBefore; }, 2500))
      << "the button blinks";

  PumpUntil([] { return false; }, 1500);
  const int64_t lossEnding = testing::Milliseconds(win::GetLocalTime());
  ASSERT_EQ(testing::SimControl("loss " + std::to_string(kCut + 1) + " off").substr(0, 2), "OK");
  ASSERT_TRUE(PumpUntil([&] { return testing::ShowsPicture(cut) && !cut->recorder().lossState(); },
                        5000));
  EXPECT_TRUE(PumpUntil([&] { return !panel.Blinking() && !cutButton->isHidden(); }, 1000));
  PumpUntil([] { return false; }, 1000);
  dialog.ExitAndClose(0);

  recstore::CMP4DB reader;
  ASSERT_EQ(reader.OpenSearchDataBase(), 1);
  const auto frames = testing::ReadCamera(reader, kCut, started);
  ASSERT_FALSE(frames.empty());
  size_t after = 0;
  for (size_t i = 0; i < frames.size(); ++i) {
    EXPECT_FALSE(frames[i].ms > lossSeen && frames[i].ms <= lossEnding) << "frame " << i;
    if (after == 0 && frames[i].ms > lossEnding) after = i;
  }
  ASSERT_GT(after, 0u) << "recording resumed";
  EXPECT_NE(frames[after].keyFrame, 0);
  EXPECT_GE(frames[after].ms - frames[after - 1].ms, lossEnding - lossSeen);
  EXPECT_TRUE(frames[after].decoded);
  // The other cameras went on.
  EXPECT_LT(testing::LongestGap(testing::ReadCamera(reader, kCut + 1, started)), 500);

  // The loss and its end are in the event log, once each.
  const std::string log = testing::RunTool("dvrlog", "--type 105 'C:\\RecorderLog.dat'");
  size_t lines = 0;
  for (size_t at = log.find("type=105 mask=0x00000004"); at != std::string::npos;
       at = log.find("type=105 mask=0x00000004", at + 1))
    ++lines;
  EXPECT_EQ(lines, 2u) << log;
}

}  // namespace
}  // namespace recorder
