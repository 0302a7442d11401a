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
#include "common/config/config_file.h"
#include "common/records/pos_record.h"
#include "platform/win/paths.h"
#include "platform/win/registry.h"
#include "platform/win/tests/child_process.h"
#include "platform/win/tests/free_port.h"
#include "recorder/tests/recorder_fixture.h"
#include "recorder/ui/recorder_dlg.h"

namespace {

using recorder::testing::PumpUntil;
using recorder::testing::TestBin;

constexpr int kCamera = 1;  // camera 2
constexpr size_t kExHeadBytes = 72;

// A central station: takes each connection's bytes as one record.
class Station {
 public:
  Station() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local);
    socklen_t length = sizeof local;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&local), &length);
    port_ = ntohs(local.sin_port);
    ::listen(fd_, 8);
    thread_ = std::thread([this] { Serve(); });
  }
  ~Station() {
    stop_ = true;
    thread_.join();
    ::close(fd_);
  }
  int port() const { return port_; }
  std::vector<std::string> Records() {
    std::lock_guard lock(mutex_);
    return records_;
  }

 private:
  void Serve() {
    while (!stop_) {
      pollfd in{fd_, POLLIN, 0};
      if (::poll(&in, 1, 50) <= 0) continue;
      const int connection = ::accept(fd_, nullptr, nullptr);
      if (connection < 0) continue;
      std::string bytes;
      char buffer[4096];
      for (;;) {
        pollfd data{connection, POLLIN, 0};
        if (::poll(&data, 1, 2000) <= 0) break;
        const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        bytes.append(buffer, size_t(n));
      }
      ::close(connection);
      std::lock_guard lock(mutex_);
      records_.push_back(bytes);
    }
  }
  int fd_ = -1, port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::mutex mutex_;
  std::vector<std::string> records_;
};

class CollectorLiveTest : public recorder::testing::RecorderTest {
 protected:
  void SetUp() override {
    RecorderTest::SetUp();
    Prepare(4);
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    const std::string program = (TestBin() / "dk1835sim").string();
    controller_ = std::make_unique<ChildProcess>([&] {
      ::dup2(out[1], STDOUT_FILENO);
      ::execl(program.c_str(), "dk1835sim", "--example", "A", static_cast<char*>(nullptr));
      return 127;
    });
    ::close(out[1]);
    char name[128] = {};
    const ssize_t got = ::read(out[0], name, sizeof name - 1);
    ::close(out[0]);
    ASSERT_GT(got, 1);
    name[got - 1] = '\0';

    auto com = win::RegKey::Create(win::Hive::LocalMachine, "SOFTWARE\\COLLECTOR\\COM");
    auto com1 = win::RegKey::Create(win::Hive::LocalMachine, "SOFTWARE\\COLLECTOR\\COM\\1");
    auto cam = win::RegKey::Create(win::Hive::LocalMachine, "SOFTWARE\\COLLECTOR\\CAM");
    auto cam2 = win::RegKey::Create(win::Hive::LocalMachine, "SOFTWARE\\COLLECTOR\\CAM\\2");
    ASSERT_TRUE(com && com1 && cam && cam2);
    com->SetDword("Count", 1);
    com1->SetDword("DeviceType", collector::kDk1835DeviceType);
    com1->SetDword("SetupCollector", 0x30020);
    com1->SetString("Device", name);
    cam->SetDword("Count", 2);
    cam2->SetDword("ConnectType", 1);
    cam2->SetDword("ConnectIndex", 0);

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

  Station station_;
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
  const auto notice = [&]() -> std::optional<dvr::records::tagPOS_CMS_RECORD> {
    for (const std::string& bytes : station_.Records())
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
