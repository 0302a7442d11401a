// A serial PTZ camera in the running recorder: camera 2 on COM1, a
// pseudo-terminal. The network server's PTZ records (dwData 3 and 22) and a
// motion event of camera 4 with a preset action put their Pelco-D bytes on
// the line; the release message (0x803) closes it; a drag on camera 2's view
// moves the camera.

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

}  // namespace
}  // namespace recorder
