// The running recorder's supervision of the other programs, against
// stand-ins in a program folder of the test's own: a network server that
// was killed comes back after the heartbeat's silence period while a live
// one is kept; every exit asks the five programs to close; a restart of the
// core ends four of them by force, leaves the spot-monitor program running
// and starts the three of the start again.
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/config/config_file.h"
#include "common/records/program_records.h"
#include "platform/win/message_box.h"
#include "platform/win/paths.h"
#include "platform/win/process.h"
#include "platform/win/systime.h"
#include "platform/win/winmsg.h"
#include "recorder/sibling_programs.h"
#include "recorder/recorder_messages.h"
#include "recorder/start_cause.h"
#include "recorder/tests/recorder_fixture.h"
#include "recorder/ui/recorder_dlg.h"

namespace recorder {
namespace {

namespace fs = std::filesystem;
using testing::PumpUntil;
using testing::TestBin;

constexpr const char* kPrograms[] = {"SpotRouter", "Collector", "Notifier", "WallDisplay",
                                     "RemoteGate"};

// Watches processes end (pidfds, so that a reaped one still counts as
// ended) and notes each that had ended while one before it in `order` was
// still running.
class ForcedEndOrder {
 public:
  explicit ForcedEndOrder(const std::vector<pid_t>& order) {
    for (pid_t pid : order) fds_.push_back(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
    watcher_ = std::thread([this] { Watch(); });
  }
  ~ForcedEndOrder() {
    stop_ = true;
    if (watcher_.joinable()) watcher_.join();
    for (int fd : fds_) if (fd >= 0) ::close(fd);
  }
  // The processes that ended too early, as their places in the order.
  std::string Finish() {
    stop_ = true;
    watcher_.join();
    return early_;
  }

 private:
  bool Ended(size_t i) const {
    pollfd p{fds_[i], POLLIN, 0};
    return fds_[i] >= 0 && ::poll(&p, 1, 0) == 1;
  }
  void Watch() {
    std::vector<bool> seen(fds_.size(), false);
    while (!stop_) {
      for (size_t i = 0; i < fds_.size(); ++i) {
        if (seen[i] || !Ended(i)) continue;
        seen[i] = true;
        for (size_t before = 0; before < i; ++before)
          if (!Ended(before)) early_ += std::to_string(i) + " ";
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  std::vector<int> fds_;
  std::atomic<bool> stop_{false};
  std::string early_;
  std::thread watcher_;
};

class RecorderSiblings : public testing::RecorderTest {
 protected:
  void SetUp() override {
    RecorderTest::SetUp();
    folder_ = root_ / "programs";
    fs::create_directories(folder_);
    for (const char* name : kPrograms) fs::copy_file(win::ProgramFolder() / "sibling_standin", folder_ / name);
  }
  void TearDown() override {
    for (const char* title : kPrograms) {
      if (auto pid = Owner(title)) win::EndProcess(*pid, 0);
    }
    RecorderTest::TearDown();
  }
  // Remote access on, the text link on a port of this test (so that the
  // capture program is started as well).
  void PrepareWithPrograms() {
    Prepare(4);
    dvr::config::ConfigFile file;
    ASSERT_TRUE(file.WriteInt("System", "RemoteNetUse", 1));
    ASSERT_TRUE(file.WriteInt("System", "ExternalPort", 20000 + static_cast<int>(::getpid() % 20000)));
  }
  void StartRecorder(CRecorderDlg& dialog) {
    dialog.core().engine().siblings().SetFolder(folder_);
    ASSERT_TRUE(dialog.StartUp());
    dialog.show();
    ASSERT_TRUE(PumpUntil([&] { return dialog.core().running(); }, 3000));
  }
  static std::optional<pid_t> Owner(const char* title) { return win::GetWindowProcessId(title); }
  std::map<std::string, std::optional<pid_t>> Owners() const {
    std::map<std::string, std::optional<pid_t>> owners;
    for (const char* title : kPrograms) owners[title] = Owner(title);
    return owners;
  }
  bool Closed(const char* name) const { return fs::exists(folder_ / (std::string(name) + ".closed")); }
  fs::path folder_;
};

TEST_F(RecorderSiblings, AKilledServerComesBackAfterTheSilencePeriod) {
  PrepareWithPrograms();
  constexpr uint32_t kSilenceMs = 400;
  CRecorderDlg dialog(0, TestBin());
  dialog.core().engine().siblings().SetHeartbeatSilence(kSilenceMs);
  StartRecorder(dialog);
  const auto first = Owner("RemoteGate");
  ASSERT_TRUE(first);

  // A live server is kept over several silence periods.
  PumpUntil([] { return false; }, 3 * kSilenceMs);
  EXPECT_EQ(Owner("RemoteGate"), first);

  // Killed, it is started again once the period has passed without a heartbeat.
  win::EndProcess(*first, 0);
  ASSERT_TRUE(PumpUntil([] { return !win::FindWindow("RemoteGate"); }, 3000));
  // (Within seconds: the silence period, not the 20 s of the default one.)
  ASSERT_TRUE(PumpUntil([&] { return Owner("RemoteGate").has_value(); }, 5000));
  EXPECT_NE(Owner("RemoteGate"), first);
  dialog.ExitAndClose(kExitUser);
}

// The server's client lists are its heartbeat: each renews the tick, so a
// server that lists its clients in time is never looked for.
TEST_F(RecorderSiblings, ClientListsRenewTheHeartbeat) {
  Prepare(4);
  ASSERT_TRUE(dvr::config::ConfigFile().WriteInt("System", "RemoteNetUse", 1));
  win::Endpoint server(dvr::records::kServerTitle, [](const win::Message&) -> win::LRESULT { return 1; });
  ASSERT_TRUE(server.IsValid());
  constexpr uint32_t kSilenceMs = 1000;
  CRecorderDlg dialog(0, TestBin());
  dialog.core().engine().siblings().SetHeartbeatSilence(kSilenceMs);
  StartRecorder(dialog);
  const std::string clients = "10.0.0.5";
  for (int list = 0; list < 4; ++list) {
    uint32_t before = 0;
    std::atomic<bool> done{false};
    std::thread sender([&] {
      before = win::GetTickCount();
      win::SendOptions options;
      options.sender = dvr::records::kServerTitle;
      win::SendCopyData("Dvr", dvr::records::to_recorder::CDS_CLIENT_LIST,
                        std::as_bytes(std::span(clients)), options);
      done = true;
    });
    PumpUntil([&] { return done.load(); }, 5000);
    sender.join();
    // Renewed by this list: not older than its sending.
    EXPECT_GE(static_cast<int32_t>(dialog.core().engine().heartbeatTick() - before), 0);
    PumpUntil([] { return false; }, kSilenceMs / 3);
    EXPECT_FALSE(dialog.core().engine().siblings().HeartbeatSilent());
  }
  // The test owns the server's window: nothing was started under that title.
  EXPECT_EQ(Owner("RemoteGate"), std::optional<pid_t>(::getpid()));
  dialog.ExitAndClose(kExitUser);
}

TEST_F(RecorderSiblings, ARestartEndsFourByForceAndEveryExitClosesTheFive) {
  PrepareWithPrograms();
  CSiblingPrograms tester(folder_);
  CRecorderDlg dialog(0, TestBin());
  StartRecorder(dialog);
  for (const SiblingProgram& program : {kSpotRouterProgram, kWallDisplayProgram})
    ASSERT_TRUE(tester.FindOrStartProgram(program, 1, 0));
  const auto before = Owners();
  for (const auto& [title, pid] : before) ASSERT_TRUE(pid) << title;

  // The forced ends come one after the other, each waiting for the end of
  // the one before, in the order Collector, Notifier, WallDisplay,
  // RemoteGate: whenever one has ended, none before it may still run.
  ForcedEndOrder order({*before.at("Collector"), *before.at("Notifier"),
                        *before.at("WallDisplay"), *before.at("RemoteGate")});
  dialog.RequestRestart(1);
  ASSERT_TRUE(PumpUntil([&] { return dialog.core().running(); }, 5000));
  EXPECT_EQ(order.Finish(), "") << "ended while an earlier one still ran";
  const auto after = Owners();
  EXPECT_EQ(after.at("SpotRouter"), before.at("SpotRouter"));
  EXPECT_FALSE(after.at("WallDisplay"));
  for (const char* title : {"Collector", "Notifier", "RemoteGate"}) {
    SCOPED_TRACE(title);
    ASSERT_TRUE(after.at(title));
    EXPECT_NE(after.at(title), before.at(title));
    EXPECT_FALSE(win::IsProcessAlive(*before.at(title)));
  }
  for (const char* title : kPrograms) EXPECT_FALSE(Closed(title)) << title;

  ASSERT_TRUE(tester.FindOrStartProgram(kWallDisplayProgram, 1, 0));
  dialog.ExitAndClose(kExitUser);
  for (const char* title : kPrograms) {
    SCOPED_TRACE(title);
    EXPECT_TRUE(PumpUntil([&] { return Closed(title) && !win::FindWindow(title); }, 3000));
  }
}

// The exit before setup and the one after a failed start (here the board
// refuses a channel count of 8) close them as well, and with remote access
// off the server is left running.
TEST_F(RecorderSiblings, EachExitModeClosesThePrograms) {
  PrepareWithPrograms();
  win::SetMessageBoxPresenter(
      [](std::string_view, std::string_view, win::UINT) { return std::optional<int>(win::IDOK); });
  for (int mode : {kExitForShutdown, kExitFailedStart}) {
    SCOPED_TRACE(mode);
    for (const char* title : kPrograms) fs::remove(folder_ / (std::string(title) + ".closed"));
    CSiblingPrograms tester(folder_);
    tester.SetRemoteNetUse(true);
    for (const SiblingProgram& program : {kSpotRouterProgram, kCollectorProgram, kNotifierProgram,
                                          kWallDisplayProgram, kRemoteGateProgram})
      ASSERT_TRUE(tester.FindOrStartProgram(program, 1, 0));
    CRecorderDlg dialog(0, TestBin());
    if (mode == kExitFailedStart) {
      ASSERT_TRUE(dvr::config::ConfigFile().WriteInt("System", "BD_CHANNEL", 8));
      dialog.core().engine().siblings().SetFolder(folder_);
      ASSERT_FALSE(dialog.StartUp());  // exits with mode 2
    } else {
      StartRecorder(dialog);
      dialog.ExitProgram(mode);
    }
    for (const char* title : kPrograms) {
      EXPECT_TRUE(PumpUntil([&] { return Closed(title) && !win::FindWindow(title); }, 3000)) << title;
    }
  }
  win::SetMessageBoxPresenter({});
  ASSERT_TRUE(dvr::config::ConfigFile().WriteInt("System", "BD_CHANNEL", 4));

  ASSERT_TRUE(dvr::config::ConfigFile().WriteInt("System", "RemoteNetUse", 0));
  CSiblingPrograms server(folder_);
  server.SetRemoteNetUse(true);
  ASSERT_TRUE(server.FindOrStartProgram(kRemoteGateProgram, 1, 0));
  const auto running = Owner("RemoteGate");
  fs::remove(folder_ / "RemoteGate.closed");
  {
    CRecorderDlg dialog(0, TestBin());
    StartRecorder(dialog);
    dialog.ExitAndClose(kExitUser);
  }
  PumpUntil([] { return false; }, 300);
  EXPECT_EQ(Owner("RemoteGate"), running);
  EXPECT_FALSE(Closed("RemoteGate"));
}

// A 32-channel recorder keeps to the first processor and pins the programs
// it starts to the second.
TEST_F(RecorderSiblings, ThirtyTwoChannelsPinTheRecorderAndItsPrograms) {
  if (std::thread::hardware_concurrency() < 2) GTEST_SKIP() << "one processor";
  PrepareWithPrograms();
  dvr::config::ConfigFile().WriteInt("System", "BD_CHANNEL", 32);
  std::ofstream(win::SystemRoot() / "m4sim.ini") << "[M4Sim]\nBoards=8\n";
  const auto own = win::GetProcessAffinity(0);
  ASSERT_TRUE(own);
  {
    CRecorderCore core(TestBin());
    core.engine().siblings().SetFolder(folder_);
    ASSERT_EQ(core.Init(nullptr, false), kStartOk);
    EXPECT_EQ(win::GetProcessAffinity(0), std::optional<uint32_t>(1));
    for (const char* title : {"RemoteGate", "Notifier", "Collector"}) {
      SCOPED_TRACE(title);
      ASSERT_TRUE(Owner(title));
      EXPECT_EQ(win::GetProcessAffinity(*Owner(title)), std::optional<uint32_t>(2));
    }
    core.StopAll(kExitUser, false);
  }
  win::SetProcessAffinity(0, *own);  // the other tests of this process keep every processor
}

}  // namespace
}  // namespace recorder
