// A serial PTZ camera in the running recorder: camera 2 on COM1, a
// pseudo-terminal. The network server's PTZ records (dwData 3 and 22) and a
// motion event of camera 4 with a preset action put their Pelco-D bytes on
// the line; the release message (0x803) closes it. The control panel (a
// screenshot under build/artefacts) moves the camera while NN is held and
// sends the pad's preset; a drag on camera 2's view moves it, but not for a
// user without the control right; IMAGE turns to the image adjustment
// panel. For protocol 14 the dome set-up panel
// stores a preset on the dome.

#include <QApplication>
#include <QMouseEvent>

#include <cstring>
#include <thread>

#include "common/config/config_file.h"
#include "common/config/event_action.h"
#include "common/records/program_records.h"
#include "platform/ptz/tests/pseudo_terminal.h"
#include "platform/win/winmsg.h"
#include "recorder/tests/recorder_fixture.h"
#include "recorder/tests/sim_control.h"
#include "platform/facekit/facekit.h"
#include "recorder/ui/image_adjust_dlg.h"
#include "recorder/ui/ptz_control_panel.h"
#include "recorder/ui/recorder_dlg.h"

namespace recorder {
namespace {

using namespace dvr::records;
using ptz::testing::DecodePelcoD;
using ptz::testing::PelcoDFrame;
using ptz::testing::PseudoTerminal;
using testing::PumpUntil;
using testing::SimControl;
using testing::TestBin;

constexpr int kPtzCamera = 1;     // camera 2
constexpr int kMotionCamera = 3;  // camera 4

void Mouse(QWidget& widget, QEvent::Type type, QPoint point, Qt::MouseButtons buttons) {
  QMouseEvent event(type, QPointF(point), widget.mapToGlobal(QPointF(point)), Qt::LeftButton,
                    buttons, Qt::NoModifier);
  QApplication::sendEvent(&widget, &event);
}

QPoint ItemCenter(int item) {
  QRect r;
  EXPECT_TRUE(facekit::GetItemRect(item, r)) << item;
  return r.center();
}

template <typename Record>
std::vector<std::byte> Bytes(const Record& record) {
  std::vector<std::byte> bytes(sizeof record);
  std::memcpy(bytes.data(), &record, sizeof record);
  return bytes;
}

class RecorderPtzRun : public testing::RecorderTest {
 protected:
  void SetUp() override {
    RecorderTest::SetUp();
    Prepare(4);
    ASSERT_TRUE(line.ok());
    ASSERT_TRUE(line.MapAs(1));
    const dvr::config::ConfigFile file;
    const std::string camera = "Camera" + std::to_string(kPtzCamera + 1);
    file.WriteInt(camera, "PT_USE", 1);
    file.WriteString(camera, "PT_NAME", "PELCO-D");
    file.WriteInt(camera, "PT_PORT", 0);
    file.WriteInt(camera, "PT_NO", 2);  // address 3 on the line
    file.WriteInt(camera, "PT_ID", 0);
  }

  // The record sent from another thread under the server's name while this
  // thread serves the window; the handler's result.
  static win::LRESULT Send(uint32_t dwData, const std::vector<std::byte>& data) {
    win::LRESULT result = -1;
    bool done = false;
    std::thread thread([&] {
      win::SendOptions options;
      options.sender = "RemoteGate";
      result = win::SendCopyData("Dvr", dwData, data, options).result;
      done = true;
    });
    PumpUntil([&] { return done; }, 5000);
    thread.join();
    return result;
  }

  // The next frame on the line, waiting while the window runs.
  PelcoDFrame NextFrame(int waitMs = 3000) {
    std::vector<uint8_t> bytes;
    PumpUntil([&] {
      const auto more = line.Read(7 - bytes.size(), 20);
      bytes.insert(bytes.end(), more.begin(), more.end());
      return bytes.size() >= 7;
    }, waitMs);
    return DecodePelcoD(bytes);
  }

  PseudoTerminal line{false};
};

TEST_F(RecorderPtzRun, ServerRecordsMoveTheCameraAndGoToItsPresets) {
  win::Endpoint server("RemoteGate", [](const win::Message&) -> win::LRESULT { return 1; });
  ASSERT_TRUE(server.IsValid());
  CRecorderDlg dialog(0, TestBin());
  ASSERT_TRUE(dialog.StartUp());
  dialog.show();
  ASSERT_TRUE(PumpUntil([&] { return dialog.core().running(); }, 3000));

  tagPTZ_PRESET_COMMAND preset;
  preset.camera = kPtzCamera;
  preset.ptzClass = 5;
  preset.number = 4;
  EXPECT_EQ(Send(to_recorder::CDS_PTZ_PRESET, Bytes(preset)), 1);
  EXPECT_EQ(NextFrame(), (PelcoDFrame{true, 3, 0, 0x07, 0, 5}));

  tagPTZ_COMMAND move;
  move.camera = kPtzCamera;
  move.ptzClass = 1;
  move.command = 6;  // left
  move.action = 1;
  EXPECT_EQ(Send(to_recorder::CDS_PTZ, Bytes(move)), 1);
  EXPECT_EQ(NextFrame(), (PelcoDFrame{true, 3, 0, 0x04, 0x1F, 0}));
  move.action = 2;
  EXPECT_EQ(Send(to_recorder::CDS_PTZ, Bytes(move)), 1);
  EXPECT_EQ(NextFrame(), (PelcoDFrame{true, 3, 0, 0, 0, 0}));

  // The release closes the line.
  EXPECT_TRUE(line.SlaveOpen());
  win::SendOptions options;
  options.sender = "RemoteGate";
  std::thread release([&] { win::SendMessage("Dvr", WM_PTZ_RELEASE, 0, 0, options); });
  PumpUntil([&] { return !line.SlaveOpen(); }, 3000);
  release.join();
  EXPECT_FALSE(line.SlaveOpen());

  // A camera without PTZ moves nothing.
  move.camera = 0;
  move.action = 1;
  Send(to_recorder::CDS_PTZ, Bytes(move));
  EXPECT_FALSE(NextFrame(300).valid);
  dialog.ExitAndClose(0);
}

TEST_F(RecorderPtzRun, MotionEventWithAPresetActionCallsThePreset) {
  const dvr::config::ConfigFile file;
  const std::string camera = "Camera" + std::to_string(kMotionCamera + 1);
  for (int day = 0; day < 7; ++day)
    file.WriteString(camera, "ScheduleDay" + std::to_string(day),
                     "6,6,6,6,6,6,6,6,6,6,6,6,6,6,6,6,6,6,6,6,6,6,6,6");
  file.WriteInt(camera, "MD_Compare", 0);
  file.WriteInt(camera, "MD_Count", 1);
  file.WriteString(camera, "MD_POS1", "0,0,176,120");
  file.WriteInt(camera, "MD_Percent", 2);
  file.WriteInt(camera, "MD_CheckInterval", 5000);
  file.WriteInt(camera, "Motion_Event", 1);
  const std::string action = "EVENT_MOTION" + std::to_string(kMotionCamera + 1);
  file.WriteInt(action, "UsePreset", 1);
  file.WriteString(action, "Preset1", std::to_string(kPtzCamera) + ",6");

  CRecorderDlg dialog(0, TestBin());
  ASSERT_TRUE(dialog.StartUp());
  dialog.show();
  ASSERT_TRUE(PumpUntil([&] { return dialog.core().running(); }, 3000));
  PumpUntil([] { return false; }, 1000);
  EXPECT_FALSE(NextFrame(100).valid);
  ASSERT_EQ(SimControl("motion " + std::to_string(kMotionCamera + 1) + " 0 0 176 120").substr(0, 2),
            "OK");
  EXPECT_EQ(NextFrame(5000), (PelcoDFrame{true, 3, 0, 0x07, 0, 7}));
  SimControl("motion " + std::to_string(kMotionCamera + 1) + " off");
  dialog.ExitAndClose(0);
}

TEST_F(RecorderPtzRun, ControlPanelMovesTheCameraWhileAButtonIsHeld) {
  CRecorderDlg dialog(0, TestBin());
  ASSERT_TRUE(dialog.StartUp());
  dialog.show();
  ASSERT_TRUE(PumpUntil([&] { return dialog.core().running(); }, 3000));
  CPtzControlPanel& panel = dialog.ptzPanel();
  panel.ShowPanel(true, false);

  panel.SelectCamera(0, true);  // camera 1 has no PTZ
  EXPECT_EQ(panel.messageText(), dialog.core().GetSkinText(CPtzPanelModel::kTextNoPtz));
  panel.SelectCamera(kPtzCamera, true);
  EXPECT_EQ(panel.messageText(), "PELCO-D");
  EXPECT_EQ(panel.model().speedLevel(), 4);
  PumpUntil([] { return false; }, 300);
  const std::filesystem::path folder = TestBin().parent_path() / "artefacts";
  std::filesystem::create_directories(folder);
  EXPECT_TRUE(dialog.grab().save(QString::fromStdString((folder / "recorder-ptz-panel.png").string())));

  Mouse(panel, QEvent::MouseButtonPress, ItemCenter(kPtzNorth), Qt::LeftButton);
  EXPECT_EQ(NextFrame(), (PelcoDFrame{true, 3, 0, 0x08, 0, 0x1F}));
  Mouse(panel, QEvent::MouseButtonRelease, ItemCenter(kPtzNorth), Qt::NoButton);
  EXPECT_EQ(NextFrame(), (PelcoDFrame{true, 3, 0, 0, 0, 0}));

  // PRESET opens the pad: 1, 2, GoTo calls preset 12 (value 11).
  panel.ReleaseControl(kPtzPreset);
  ASSERT_NE(panel.pad(), nullptr);
  EXPECT_TRUE(panel.pad()->isVisible());
  CPresetPad& pad = *panel.pad();
  for (int control : {1060, 1061, 1100}) {
    const QPoint at = ItemCenter(control + CPresetPad::kItemOffset);
    Mouse(pad, QEvent::MouseButtonRelease, at, Qt::NoButton);
  }
  EXPECT_EQ(NextFrame(), (PelcoDFrame{true, 3, 0, 0x07, 0, 12}));
  EXPECT_EQ(pad.number(), 0);
  EXPECT_TRUE(dialog.grab().save(QString::fromStdString((folder / "recorder-ptz-pad.png").string())));

  // IMAGE turns the main dialog to the image adjustment panel.
  ASSERT_NE(dialog.imageAdjust(), nullptr);
  panel.ReleaseControl(kPtzPanelImage);
  EXPECT_FALSE(panel.isVisible());
  EXPECT_FALSE(pad.isVisible());
  EXPECT_TRUE(dialog.imageAdjust()->isVisible());
  EXPECT_TRUE(dialog.openMarked());
  dialog.ExitAndClose(0);
}

// Protocol 14 (TiltPack): the panel shows the dome set-up panel beside it;
// in PTZ set-up a preset button of preset mode stores that preset on the
// dome, and PTS- held for a second lowers the pan/tilt speed by about ten.
TEST_F(RecorderPtzRun, DomeSetupPanelStoresAPresetAndStepsTheSpeedWhileHeld) {
  dvr::config::ConfigFile().WriteInt("Camera" + std::to_string(kPtzCamera + 1), "PT_ID", 14);
  CRecorderDlg dialog(0, TestBin());
  ASSERT_TRUE(dialog.StartUp());
  dialog.show();
  ASSERT_TRUE(PumpUntil([&] { return dialog.core().running(); }, 3000));
  CPtzControlPanel& panel = dialog.ptzPanel();
  panel.SelectCamera(kPtzCamera, true);
  panel.ShowPanel(true, false);
  EXPECT_TRUE(panel.model().layout().dome);
  ASSERT_NE(panel.dome(), nullptr);
  CDomeSetupPanel& dome = *panel.dome();
  EXPECT_TRUE(dome.isVisible());

  const int stored = CDomeSetupPanel::kPreset1 + 2;  // preset 3
  for (int control : {int{CDomeSetupPanel::kPtzSetup}, int{CDomeSetupPanel::kPresetMode}, stored}) {
    const QPoint at = ItemCenter(control + CDomeSetupPanel::kItemOffset);
    Mouse(dome, QEvent::MouseButtonPress, at, Qt::LeftButton);
    Mouse(dome, QEvent::MouseButtonRelease, at, Qt::NoButton);
  }
  EXPECT_EQ(NextFrame(), (PelcoDFrame{true, 3, 0, 0x03, 0, 3}));
  EXPECT_TRUE(dome.model().PresetMarked(2));

  dome.PressControl(CDomeSetupPanel::kPanTiltDown);
  PumpUntil([] { return false; }, 1000);
  dome.ReleaseControl(CDomeSetupPanel::kPanTiltDown);
  EXPECT_LE(dome.model().speeds().panTilt(), 11);
  EXPECT_GE(dome.model().speeds().panTilt(), 5);
  const std::filesystem::path folder = TestBin().parent_path() / "artefacts";
  std::filesystem::create_directories(folder);
  EXPECT_TRUE(dialog.grab().save(QString::fromStdString((folder / "recorder-ptz-dome.png").string())));
  dialog.ExitAndClose(0);
}

TEST_F(RecorderPtzRun, DragOnTheViewMovesTheCameraOnlyWithTheControlRight) {
  CRecorderDlg dialog(0, TestBin());
  ASSERT_TRUE(dialog.StartUp());
  dialog.show();
  CRecorderCore& core = dialog.core();
  ASSERT_TRUE(PumpUntil([&] { return core.running() && core.view(kPtzCamera)->isVisible(); }, 3000));
  channel::CChannelView& view = *core.view(kPtzCamera);
  const QPoint start = view.rect().center();
  auto drag = [&] {
    Mouse(view, QEvent::MouseButtonPress, start, Qt::LeftButton);
    Mouse(view, QEvent::MouseMove, start + QPoint(40, 0), Qt::LeftButton);  // to the right
    PumpUntil([] { return false; }, 200);
    Mouse(view, QEvent::MouseButtonRelease, start + QPoint(40, 0), Qt::NoButton);
  };

  core.SetUser(true, "oper,x,11111111" "0000000F", true);
  drag();
  EXPECT_EQ(NextFrame(), (PelcoDFrame{true, 3, 0, 0x02, 0x1F, 0}));
  EXPECT_EQ(NextFrame(), (PelcoDFrame{true, 3, 0, 0, 0, 0}));

  core.SetUser(true, "guest,x,11111101" "0000000F", true);  // no control right
  drag();
  EXPECT_FALSE(NextFrame(400).valid);
  dialog.ExitAndClose(0);
}

}  // namespace
}  // namespace recorder
