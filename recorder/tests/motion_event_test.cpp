// Motion in a zone of camera 4 (channel 3) on the simulated board: one
// motion event, its actions run (relay 1 pulsed, the buzzer sounding, the
// view highlighted), the frames just before it stored in front of it
// (pre-event, then event, then normal frames), and one motion record in the
// event log that dvrlog prints. The buzzer's PC-speaker tone is written to
// its WAV file until the operator selects a camera.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "common/config/config_file.h"
#include "platform/win/systime.h"
#include "recorder/ui/recorder_dlg.h"
#include "recorder/tests/recorded_frames.h"
#include "recorder/tests/sim_control.h"

namespace recorder {
namespace {

using testing::PumpUntil;
using testing::SimControl;
using testing::TestBin;

constexpr int kChannel = 3;

void Wait(int ms) {
  PumpUntil([] { return false; }, ms);
}

// Camera 4 records normal frames once a second and every frame during
// events (schedule mode 6), keeps 5 frames before an event, watches the
// top left quarter of its picture; its motion pulses relay 1 and sounds
// the buzzer and highlights its view.
void ConfigureMotionCamera() {
  const dvr::config::ConfigFile file;
  const std::string camera = "Camera" + std::to_string(kChannel + 1);
  for (int day = 0; day < 7; ++day)
    file.WriteString(camera, "ScheduleDay" + std::to_string(day),
                     "6,6,6,6,6,6,6,6,6,6,6,6,6,6,6,6,6,6,6,6,6,6,6,6");
  file.WriteInt(camera, "SaveSpeedCtrl", 1);
  file.WriteInt(camera, "NormalSaveFrame", 10);
  file.WriteInt(camera, "EventSaveFrame", 990);
  file.WriteInt(camera, "PreSave", 5);
  file.WriteInt(camera, "PostSave", 1);
  file.WriteInt(camera, "MD_Compare", 0);
  file.WriteInt(camera, "MD_Count", 1);
  file.WriteString(camera, "MD_POS1", "0,0,176,120");
  file.WriteInt(camera, "MD_Percent", 2);
  file.WriteInt(camera, "MD_CheckInterval", 5000);
  file.WriteInt(camera, "Motion_Event", 1);
  const std::string action = "EVENT_MOTION" + std::to_string(kChannel + 1);
  file.WriteInt(action, "Action", dvr::config::ACTION_BUZZER | dvr::config::ACTION_HIGHLIGHT);
  file.WriteInt(action, "RelayValue", 1);
  file.WriteInt(action, "RelayDelay", 1000);
  file.WriteInt(action, "UsePCSpeaker", 1);
}

// Rising zero crossings a second of a WAV file's 8 kHz 16-bit samples.
double WavHertz(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
  int rising = 0;
  size_t samples = 0;
  for (size_t at = 46; at + 1 < bytes.size(); at += 2, ++samples) {
    const auto last = static_cast<int16_t>((bytes[at - 2] & 0xFF) | (bytes[at - 1] << 8));
    const auto now = static_cast<int16_t>((bytes[at] & 0xFF) | (bytes[at + 1] << 8));
    rising += last < 0 && now >= 0;
  }
  return samples == 0 ? 0 : rising * 8000.0 / static_cast<double>(samples);
}

int CountLines(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class RecorderMotionEvent : public testing::RecorderTest {
 protected:
  void TearDown() override {
    ::setenv("DVR_AUDIO", "null", 1);  // as the test program started
    RecorderTest::TearDown();
  }
};

TEST_F(RecorderMotionEvent, MotionRaisesOneEventRunsItsActionsAndStoresTheFramesBeforeIt) {
  Prepare(4);
  ConfigureMotionCamera();
  const std::filesystem::path buzzer = std::filesystem::path(std::getenv("DVR_ROOT")) / "sound" / "buzzer-1.wav";
  ::setenv("DVR_AUDIO", ("wav:" + buzzer.parent_path().string()).c_str(), 1);
  const win::SYSTEMTIME started = win::GetLocalTime();
  CRecorderDlg dialog(1, TestBin());
  ASSERT_TRUE(dialog.StartUp());
  dialog.show();
  CRecorderCore& core = dialog.core();
  ASSERT_TRUE(PumpUntil([&] { return core.running() && core.savedFrames() > 30; }, 8000));
  Wait(2500);  // normal frames, and the store of the frames in between
  EXPECT_EQ(SimControl("relays"), "OK 0x0000\n");

  const int64_t motionStarted = testing::Milliseconds(win::GetLocalTime());
  ASSERT_EQ(SimControl("motion " + std::to_string(kChannel + 1) + " 0 0 176 120").substr(0, 2), "OK");
  ASSERT_TRUE(PumpUntil([] { return SimControl("relays") == "OK 0x0001\n"; }, 3000));
  EXPECT_TRUE(core.dispatcher().GetBuzzer().IsSounding(win::GetTickCount()));
  EXPECT_TRUE(core.view(kChannel)->highlighted());
  EXPECT_FALSE(core.view(kChannel - 1)->highlighted());
  // 100 ms of 1000 Hz a second.
  ASSERT_TRUE(PumpUntil([&] {
    return std::filesystem::exists(buzzer) && std::filesystem::file_size(buzzer) >= 44 + 2 * 1600;
  }, 3000));
  EXPECT_NEAR(WavHertz(buzzer), 1000, 20);
  core.SelectCamera(kChannel);  // the operator looks: the buzzer stops
  EXPECT_FALSE(core.dispatcher().GetBuzzer().IsSounding(win::GetTickCount()));
  Wait(200);
  const auto silenced = std::filesystem::file_size(buzzer);
  Wait(1000);
  EXPECT_EQ(std::filesystem::file_size(buzzer), silenced);
  ASSERT_EQ(SimControl("motion " + std::to_string(kChannel + 1) + " off").substr(0, 2), "OK");
  // The relay pulse ends after its second.
  EXPECT_TRUE(PumpUntil([] { return SimControl("relays") == "OK 0x0000\n"; }, 3000));
  Wait(3000);
  dialog.ExitAndClose(0);

  // Pre-event frames (earlier than the motion) lead the event frames; normal
  // frames follow once the motion has ended.
  recstore::CMP4DB reader;
  ASSERT_EQ(reader.OpenSearchDataBase(), 1);
  const auto frames = testing::ReadCamera(reader, kChannel, started);
  size_t firstPre = frames.size(), firstEvent = frames.size(), normalAfter = frames.size();
  for (size_t i = 0; i < frames.size(); ++i) {
    if (frames[i].event == 1 && firstPre == frames.size()) firstPre = i;
    if (frames[i].event == 2 && firstEvent == frames.size()) firstEvent = i;
    if (frames[i].event == 0 && firstEvent < i && normalAfter == frames.size()) normalAfter = i;
  }
  ASSERT_LT(firstPre, frames.size()) << "no pre-event frame";
  ASSERT_LT(firstEvent, frames.size()) << "no event frame";
  ASSERT_LT(normalAfter, frames.size()) << "no normal frame after the event";
  EXPECT_LT(firstPre, firstEvent);
  for (size_t i = firstPre; i < firstEvent; ++i) EXPECT_EQ(frames[i].event, 1) << i;
  EXPECT_LE(firstEvent - firstPre, 5u + 1u);  // PreSave frames, and their key frame
  EXPECT_LT(frames[firstPre].ms, motionStarted + 1000);
  EXPECT_GT(normalAfter - firstEvent, 15u);  // every frame while the motion lasted
  for (size_t i = firstPre; i < frames.size(); ++i) EXPECT_TRUE(frames[i].decoded) << i;
  // Before the motion only normal frames, about one a second.
  EXPECT_EQ(frames.front().event, 0);
  EXPECT_LT(firstPre, 12u);

  // One motion record for camera 4 in the log, as dvrlog prints it.
  const std::string log = testing::RunTool("dvrlog", "--type 103 'C:\\RecorderLog.dat'");
  EXPECT_EQ(CountLines(log, "mask=0x00000008"), 1) << log;
  EXPECT_EQ(CountLines(log, "type=103"), 1) << log;
}

}  // namespace
}  // namespace recorder
