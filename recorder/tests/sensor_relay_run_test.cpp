// A sensor input of the simulated board raised and cleared with m4sim-ctl:
// its lamp lights (kept as a picture under build/artefacts), its linked
// camera records event frames and holds its mark while the input is
// active, one sensor event is logged, the network server gets the sensor
// notice and, as the event's 3 s relay action switches relay 1 on and off,
// two relay notices with the relay byte. With the hour forbidden in the
// relay schedule the same action leaves the relays off.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <ctime>
#include <mutex>
#include <thread>
#include <vector>

#include "common/config/config_file.h"
#include "common/config/event_action.h"
#include "common/records/program_records.h"
#include "platform/recstore/mp4db.h"
#include "platform/win/winmsg.h"
#include "recorder/tests/recorded_frames.h"
#include "recorder/tests/recorder_fixture.h"
#include "recorder/tests/sim_control.h"
#include "recorder/ui/recorder_dlg.h"

namespace recorder {
namespace {

using dvr::records::tagEVENT_NOTICE;
using testing::PumpUntil;
using testing::SimControl;
using testing::TestBin;

// Both numbers count from 0, as the dialog, the channels and m4sim-ctl do. Configure adds 1 when
// it builds section names, so input 2 is set up in Sensor3 and channel 1 in Camera2.
constexpr int kSensor = 2;
constexpr int kCamera = 1;

// The condition never holds, so the pump runs for the full time. A plain sleep here would hold up
// the dialog, which lives on this same thread.
void Wait(int ms) {
  PumpUntil([] { return false; }, ms);
}

// The network server's window on a thread of its own, keeping the notices.
class ServerStandIn {
 public:
  ServerStandIn()
      : thread_([this] {
          // The endpoint is made on the thread that dispatches for it, so notices are answered
          // even while the test thread is busy in the dialog or waiting for a tool.
          win::Endpoint server(dvr::records::kServerTitle, [this](const win::Message& m) {
            tagEVENT_NOTICE n;
            // Data of another size is answered like a notice but not kept, so the copy below fills
            // exactly one structure.
            if (m.data.size() != sizeof n) return win::LRESULT{1};
            std::memcpy(&n, m.data.data(), sizeof n);
            std::lock_guard guard(lock_);
            notices_.emplace_back(static_cast<uint32_t>(m.dwData), n);
            return win::LRESULT{1};
          });
          // Set only once the endpoint exists. The constructor waits for it, so that the window is
          // there before the test builds its dialog.
          ready_ = server.IsValid();
          while (!stop_) server.WaitAndDispatch(20);
        }) {
    PumpUntil([this] { return ready_.load(); }, 3000);
  }
  // The loop looks at the flag between dispatches, and the join keeps the thread from touching
  // members that are being destroyed.
  ~ServerStandIn() {
    stop_ = true;
    thread_.join();
  }
  // Returns a copy made under the lock, so callers can walk it while further notices arrive.
  std::vector<std::pair<uint32_t, tagEVENT_NOTICE>> notices() {
    std::lock_guard guard(lock_);
    return notices_;
  }
  // Message number and kind must both match: the tests use (10, 1) for sensor notices and (5, 2)
  // for relay notices.
  size_t Count(uint32_t dwData, int kind) {
    auto all = notices();
    return static_cast<size_t>(std::ranges::count_if(
        all, [&](const auto& n) { return n.first == dwData && n.second.kind == kind; }));
  }

 private:
  std::atomic<bool> ready_{false}, stop_{false};
  std::mutex lock_;
  std::vector<std::pair<uint32_t, tagEVENT_NOTICE>> notices_;
  // Declared last, so that the flags, the lock and the list are constructed before the thread that
  // uses them starts.
  std::thread thread_;
};

class RecorderSensorsAndRelays : public testing::RecorderTest {
 protected:
  // Sensor 3 (input 2) records camera 2 (channel 1), whose schedule keeps
  // event frames only; its event pulses relay 1 (the second) for 3 s.
  static void Configure(bool forbidRelayNow) {
    const dvr::config::ConfigFile file;
    file.WriteInt("System", "RemoteNetUse", 1);
    file.WriteInt("System", "SensorCount", 4);
    const std::string camera = "Camera" + std::to_string(kCamera + 1);
    // All 24 hours of all seven days get the same value, so the result doesn't depend on when the
    // test runs.
    for (int day = 0; day < 7; ++day)
      file.WriteString(camera, "ScheduleDay" + std::to_string(day),
                       "6,6,6,6,6,6,6,6,6,6,6,6,6,6,6,6,6,6,6,6,6,6,6,6");
    const std::string sensor = "Sensor" + std::to_string(kSensor + 1);
    file.WriteInt(sensor, "SENSOR_USE", 1);
    file.WriteInt(sensor, "CheckInterval", 500);
    // The value is the channel number counted from 0, unlike the section name above.
    file.WriteString(sensor, "Sen_Camera", std::to_string(kCamera));
    file.WriteInt(sensor, "Sensor_Event", 1);
    const std::string action = "EVENT_SENSOR" + std::to_string(kSensor + 1);
    file.WriteInt(action, "Action", dvr::config::ACTION_NET_NOTICE);
    // A bit mask: 2 is 1 << 1, relay 1 alone, which m4sim-ctl later reports as 0x0002.
    file.WriteInt(action, "RelayValue", 2);
    file.WriteInt(action, "RelayDelay", 3000);
    if (forbidRelayNow) {
      const std::time_t now = std::time(nullptr);
      std::tm local{};
      localtime_r(&now, &local);
      std::string hours;
      // Builds 24 comma-separated flags with a 0 for the current local hour only. At 14:20 that is
      // fourteen 1s, a 0 and nine 1s, so only the present hour can hold the relay back.
      for (int h = 0; h < 24; ++h) hours += std::string(h ? "," : "") + (h == local.tm_hour ? "0" : "1");
      file.WriteInt("System", "USE_SCHRELAY", 1);
      // The key counts relays from 1, so this is the schedule of relay 1, the one RelayValue
      // selects.
      file.WriteString("System", "SCHRELAY_2", hours);
    }
  }
  // False both for a dark lamp and for a sensor that has no lamp on the panel.
  static bool SensorLampLit(const CRecorderDlg& dialog, int sensor) {
    return std::ranges::any_of(dialog.controls(), [&](const PanelControl& c) {
      return c.role == PanelRole::kSensorLamp && c.index == sensor && dialog.panelStates().IsOn(c);
    });
  }
};

TEST_F(RecorderSensorsAndRelays, ASensorLightsItsLampRecordsItsCameraAndPulsesItsRelay) {
  Prepare(4);
  Configure(false);
  ServerStandIn server;
  // Taken before the recorder starts, as the lower bound for reading the frames back at the end.
  const win::SYSTEMTIME started = win::GetLocalTime();
  CRecorderDlg dialog(0, TestBin());
  ASSERT_TRUE(dialog.StartUp());
  dialog.show();
  CRecorderCore& core = dialog.core();
  ASSERT_TRUE(PumpUntil([&] { return core.running(); }, 5000));
  Wait(5500);  // the poller reads nothing in its first 5 s

  ASSERT_EQ(SimControl("sensor " + std::to_string(kSensor) + " on").substr(0, 2), "OK");
  ASSERT_TRUE(PumpUntil([&] { return SensorLampLit(dialog, kSensor); }, 3000));
  EXPECT_FALSE(SensorLampLit(dialog, kSensor + 1));
  // The mark must reach the linked camera and no further, so the next channel is checked too.
  EXPECT_EQ(core.channelAt(kCamera)->recorder().sensorMark(), 1);
  EXPECT_EQ(core.channelAt(kCamera + 1)->recorder().sensorMark(), 0);
  const std::filesystem::path folder = TestBin().parent_path() / "artefacts";
  std::filesystem::create_directories(folder);
  ASSERT_TRUE(dialog.grab().toImage().save(
      QString::fromStdString((folder / "recorder-sensor-2-lamp.png").string())));
  // Polled while the 3 s pulse lasts; a longer wait before this point could miss it. The newline
  // belongs to the comparison because RunTool returns the raw output.
  ASSERT_TRUE(PumpUntil([] { return SimControl("relays") == "OK 0x0002\n"; }, 3000));
  ASSERT_TRUE(PumpUntil([&] { return server.Count(10, 1) >= 1; }, 3000));
  ASSERT_TRUE(PumpUntil([&] { return server.Count(5, 2) >= 1; }, 3000));
  Wait(1500);  // an input that stays active raises records without the act flag
  ASSERT_EQ(SimControl("sensor " + std::to_string(kSensor) + " off").substr(0, 2), "OK");
  ASSERT_TRUE(PumpUntil([&] { return !SensorLampLit(dialog, kSensor); }, 3000));
  EXPECT_EQ(core.channelAt(kCamera)->recorder().sensorMark(), 0);
  EXPECT_TRUE(PumpUntil([] { return SimControl("relays") == "OK 0x0000\n"; }, 4000));
  // The second relay notice is the one for switching off.
  ASSERT_TRUE(PumpUntil([&] { return server.Count(5, 2) >= 2; }, 3000));
  // Leaves time for a surplus notice to arrive before the exact counts below.
  Wait(1000);
  dialog.ExitAndClose(0);

  const auto notices = server.notices();
  EXPECT_EQ(server.Count(10, 1), 1u) << "one sensor notice: later readings raise no action";
  for (const auto& [dwData, n] : notices) {
    if (dwData == 10 && n.kind == 1) {
      EXPECT_EQ(n.index, kSensor);
      EXPECT_EQ(n.cameraMask, 1u << kCamera);
      EXPECT_EQ(n.sensorStates[kSensor], 1);
    }
  }
  // Kept in order of arrival and compared whole, so a missing, extra or swapped notice fails:
  // first on (1, 1), then off (0, 0).
  std::vector<std::pair<int, int>> relays;  // extra, relay byte
  for (const auto& [dwData, n] : notices)
    if (dwData == 5) relays.emplace_back(n.extra, n.relayStates[1]);
  EXPECT_EQ(relays, (std::vector<std::pair<int, int>>{{1, 1}, {0, 0}}));

  recstore::CMP4DB reader;
  ASSERT_EQ(reader.OpenSearchDataBase(), 1);
  const auto frames = testing::ReadCamera(reader, kCamera, started);
  EXPECT_GT(std::ranges::count_if(frames, [](const auto& f) { return f.event == 2; }), 10)
      << "event frames while the sensor was active";
  // The command passes through a shell, where the single quotes keep the backslash.
  const std::string log = testing::RunTool("dvrlog", "'C:\\RecorderLog.dat'");
  // Counts occurrences in the whole log, so that a repeated entry fails as well as a missing one.
  auto lines = [&](const std::string& part) {
    size_t n = 0;
    for (size_t at = log.find(part); at != std::string::npos; at = log.find(part, at + 1)) ++n;
    return n;
  };
  // The mask is 1 << kCamera, and sub carries the input number here and the relay number in the
  // two relay lines.
  EXPECT_EQ(lines("type=102 mask=0x00000002 sub=2 origin=2 text=Sensor On"), 1u) << log;
  EXPECT_EQ(lines("sub=1 origin=2 text=Relay On"), 1u) << log;
  EXPECT_EQ(lines("sub=1 origin=2 text=Relay Off"), 1u) << log;
}

TEST_F(RecorderSensorsAndRelays, AForbiddenHourLeavesTheRelayOff) {
  Prepare(4);
  Configure(true);
  ServerStandIn server;
  CRecorderDlg dialog(0, TestBin());
  ASSERT_TRUE(dialog.StartUp());
  dialog.show();
  ASSERT_TRUE(PumpUntil([&] { return dialog.core().running(); }, 5000));
  Wait(5500);
  ASSERT_EQ(SimControl("sensor " + std::to_string(kSensor) + " on").substr(0, 2), "OK");
  // The sensor notice shows that the event's action did run. Without this wait, relays that stay
  // off could just mean that the input was never noticed.
  ASSERT_TRUE(PumpUntil([&] { return server.Count(10, 1) >= 1; }, 4000));
  Wait(1000);
  EXPECT_EQ(SimControl("relays"), "OK 0x0000\n");
  EXPECT_EQ(server.Count(5, 2), 0u);
  dialog.ExitAndClose(0);
}

}  // namespace
}  // namespace recorder
