// The cameras' colour values through the core to the simulated board, kept
// at exit and read back after a new start.
#include <array>
#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "common/config/config_file.h"
#include "common/records/program_records.h"
#include "platform/win/winmsg.h"
#include "recorder/recorder_messages.h"
#include "recorder/tests/recorder_fixture.h"
#include "recorder/tests/sim_control.h"
#include "recorder/ui/recorder_dlg.h"

namespace recorder {
namespace {

using testing::PumpUntil;
using testing::SimControl;
using testing::TestBin;

class RecorderColor : public testing::RecorderTest {
 protected:
  void SetUp() override {
    RecorderTest::SetUp();
    Prepare(4);
  }
};

TEST_F(RecorderColor, BoardTakesTheValuesAndTheCameraSectionKeepsThem) {
  {
    CRecorderDlg dialog(1, TestBin());
    ASSERT_TRUE(dialog.StartUp());
    CRecorderCore& core = dialog.core();
    core.Start();
    uint8_t before[4] = {};
    ASSERT_EQ(core.GetColor(2, &before[0], &before[1], &before[2], &before[3]), 1);
    struct Case {
      CRecorderCore::ColorPart part;
      int value;
      int index;  // in brightness, contrast, saturation, hue
    };
    for (const Case& c : {Case{CRecorderCore::ColorPart::kBrightness, 255, 0},
                          Case{CRecorderCore::ColorPart::kContrast, 10, 1},
                          Case{CRecorderCore::ColorPart::kSaturation, 20, 2},
                          Case{CRecorderCore::ColorPart::kHue, 30, 3}}) {
      EXPECT_EQ(core.SetColorPart(c.part, 2, c.value), 1);
      uint8_t now[4] = {};
      ASSERT_EQ(core.GetColor(2, &now[0], &now[1], &now[2], &now[3]), 1);
      EXPECT_EQ(now[c.index], c.value) << c.index;
    }
    // Cameras outside the channel count change nothing.
    for (int camera : {-1, 4, 32}) {
      EXPECT_EQ(core.SetBrightness(camera, 1), 0);
      EXPECT_EQ(core.SetColor(camera, 1, 1, 1, 1), 0);
      uint8_t b = 0;
      EXPECT_EQ(core.GetColor(camera, &b, nullptr, nullptr, nullptr), 0);
    }
    dialog.ExitAndClose(kExitUser);  // the values go into the camera sections
  }
  CRecorderDlg dialog(1, TestBin());
  ASSERT_TRUE(dialog.StartUp());
  int b = 0, c = 0, s = 0, h = 0;
  ASSERT_EQ(dialog.core().GetStoredColor(2, &b, &c, &s, &h), 1);
  EXPECT_EQ(b, 255);
  EXPECT_EQ(c, 10);
  EXPECT_EQ(s, 20);
  EXPECT_EQ(h, 30);
  EXPECT_EQ(dialog.core().GetStoredColor(4, &b, &c, &s, &h), 0);
  dialog.ExitAndClose(kExitUser);
}

// A colour set with notify, and a whole colour set, tell the network server
// the values now in force (after the caller has returned); a part set
// without notify tells nothing, and the server's own set is answered once.
// The board shows the values in m4sim-ctl's status.
TEST_F(RecorderColor, TheServerHearsTheColourNowInForce) {
  ASSERT_TRUE(dvr::config::ConfigFile().WriteInt("System", "RemoteNetUse", 1));
  std::mutex lock;
  std::vector<dvr::records::tagCAMERA_COLOR> replies;
  std::atomic<bool> ready{false};
  // Stopped and joined however the test ends.
  std::jthread server([&](std::stop_token stop) {
    win::Endpoint endpoint(dvr::records::kServerTitle, [&](const win::Message& m) -> win::LRESULT {
      dvr::records::tagCAMERA_COLOR color;
      if (m.dwData == dvr::records::to_server::CDS_CAMERA_COLOR && m.data.size() == sizeof color) {
        std::memcpy(&color, m.data.data(), sizeof color);
        std::lock_guard guard(lock);
        replies.push_back(color);
      }
      return 1;
    });
    ready = endpoint.IsValid();
    while (!stop.stop_requested()) endpoint.WaitAndDispatch(20);
  });
  ASSERT_TRUE(PumpUntil([&] { return ready.load(); }, 2000));
  auto count = [&] {
    std::lock_guard guard(lock);
    return replies.size();
  };
  CRecorderDlg dialog(1, TestBin());
  ASSERT_TRUE(dialog.StartUp());
  CRecorderCore& core = dialog.core();
  core.Start();

  EXPECT_EQ(core.SetContrast(3, 40), 1);
  EXPECT_EQ(core.SetBrightness(3, 255, true), 1);
  EXPECT_EQ(count(), 0u);  // not before the caller has returned
  ASSERT_TRUE(PumpUntil([&] { return count() == 1; }, 3000));
  EXPECT_EQ(core.SetColor(1, 11, 12, 13, 14), 1);
  ASSERT_TRUE(PumpUntil([&] { return count() == 2; }, 3000));
  // The server's own set (dwData 2) is answered once.
  const dvr::records::tagCAMERA_COLOR set{.camera = 2, .brightness = 5, .contrast = 6,
                                          .saturation = 7, .hue = 8};
  std::atomic<bool> sent{false};
  std::thread setter([&] {
    win::SendOptions options;
    options.sender = dvr::records::kServerTitle;
    win::SendCopyData("Dvr", dvr::records::to_recorder::CDS_SET_CAMERA_COLOR,
                      win::RecordBytes(set), options);
    sent = true;
  });
  PumpUntil([&] { return sent.load(); }, 5000);
  setter.join();
  ASSERT_TRUE(PumpUntil([&] { return count() == 3; }, 3000));
  PumpUntil([] { return false; }, 300);
  EXPECT_EQ(count(), 3u);
  {
    std::lock_guard guard(lock);
    ASSERT_EQ(replies.size(), 3u);
    EXPECT_EQ(replies[2].camera, 2u);
    EXPECT_EQ(replies[2].hue, 8);
    EXPECT_EQ(replies[0].camera, 3u);
    EXPECT_EQ(replies[0].brightness, 255);
    EXPECT_EQ(replies[0].contrast, 40);
    EXPECT_EQ(replies[1].camera, 1u);
    EXPECT_EQ((std::array{replies[1].brightness, replies[1].contrast, replies[1].saturation,
                          replies[1].hue}),
              (std::array<uint8_t, 4>{11, 12, 13, 14}));
  }
  const std::string status = SimControl("status");
  EXPECT_NE(status.find("camera 4 "), std::string::npos) << status;
  const std::string camera4 = status.substr(status.find("camera 4 "));
  EXPECT_NE(camera4.find("brightness=255 contrast=40 "), std::string::npos) << camera4;
  dialog.ExitAndClose(kExitUser);
}

}  // namespace
}  // namespace recorder
