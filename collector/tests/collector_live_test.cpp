// The capture program beside the live recorder and the network server:
// the recorder (in this process, on the simulated board) starts Collector
// and RemoteGate; dk1835sim sends an access event for camera 2; its text
// shows over camera 2's live picture (a screenshot under build/artefacts),
// and RemoteGate hands the stored text's notice to the central station.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>

#include "collector/dk1835_decoder.h"
#include "collector/tests/test_controller.h"
#include "common/config/config_file.h"
#include "common/records/pos_record.h"
#include "platform/win/paths.h"
#include "platform/win/registry.h"
#include "platform/win/tests/child_process.h"
#include "platform/win/tests/free_port.h"
#include "recorder/tests/recorder_fixture.h"
#include "remotegate/tests/fake_station.h"
#include "recorder/ui/recorder_dlg.h"

namespace {

using recorder::testing::PumpUntil;
using recorder::testing::TestBin;

constexpr int kCamera = 1;  // camera 2
constexpr size_t kExHeadBytes = 72;

class CollectorLiveTest : public recorder::testing::RecorderTest {
 protected:
  void SetUp() override {
    RecorderTest::SetUp();
    Prepare(4);
    const std::string terminal = collector::testing::StartController({"--example", "A"}, controller_);
    ASSERT_FALSE(terminal.empty());
    ASSERT_TRUE(collector::testing::BindCameraTwoToComOne(terminal, collector::kDk1835DeviceType));

    const dvr::config::ConfigFile file;
    ASSERT_TRUE(file.WriteInt("System", "ExternalPort", win::testing::FreePort()));
    ASSERT_TRUE(file.WriteInt("System", "RemoteNetUse", 1));
    ASSERT_TRUE(file.WriteInt("CMS", "USECMS", 1));
    ASSERT_TRUE(file.WriteString("CMSNETSETTING", "SERVERIP", "127.0.0.1"));
    ASSERT_TRUE(file.WriteInt("CMSNETSETTING", "SERVERPORT", station_.port()));
  }
  void TearDown() override {
    if (controller_) ::kill(controller_->pid(), SIGTERM);
    RecorderTest::TearDown();
  }

  rgate::testing::FakeStation station_;
  std::unique_ptr<ChildProcess> controller_;
};

TEST_F(CollectorLiveTest, AnAccessEventShowsOverItsCameraAndReachesTheCentralStation) {
  recorder::CRecorderDlg dialog(0, TestBin());
  dialog.core().engine().siblings().SetFolder(TestBin());  // where Collector and RemoteGate are
  ASSERT_TRUE(dialog.StartUp());
  dialog.show();
  recorder::CRecorderCore& core = dialog.core();
  ASSERT_TRUE(PumpUntil([&] { return core.running(); }, 5000));
  const std::string event = "APB Use OK  9497    Open  Relay1  IN";
  ASSERT_TRUE(PumpUntil([&] { return core.channelAt(kCamera)->text().HasText(); }, 30000));
  EXPECT_FALSE(core.channelAt(0)->text().HasText());
  PumpUntil([] { return false; }, 500);  // drawn
  const std::filesystem::path folder = TestBin().parent_path() / "artefacts";
  std::filesystem::create_directories(folder);
  EXPECT_TRUE(dialog.grab().save(QString::fromStdString((folder / "collector-text-camera2.png").string())));

  // The stored text's notice, forwarded as the station's point-of-sale record.
  std::vector<std::string> reports;
  const auto notice = [&]() -> std::optional<dvr::records::tagPOS_CMS_RECORD> {
    for (std::string& report : station_.Take(0)) reports.push_back(std::move(report));
    for (const std::string& bytes : reports)
      if (bytes.size() == kExHeadBytes + sizeof(dvr::records::tagPOS_CMS_RECORD)) {
        dvr::records::tagPOS_CMS_RECORD record;
        std::memcpy(&record, bytes.data() + kExHeadBytes, sizeof record);
        return record;
      }
    return std::nullopt;
  };
  ASSERT_TRUE(PumpUntil([&] { return notice().has_value(); }, 15000));
  const dvr::records::tagPOS_CMS_RECORD record = *notice();
  EXPECT_EQ(record.rowId, 1);
  EXPECT_EQ(record.databaseNo, collector::kDk1835DeviceType);
  EXPECT_NE(std::string(record.text).find(event), std::string::npos) << record.text;
  EXPECT_NE(std::string(record.path), "");
  dialog.ExitAndClose(0);
}

}  // namespace
