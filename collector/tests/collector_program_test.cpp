// The Collector program on its own: a device on a pseudo-terminal, the
// recorder's text link listened to by the test, and the text database
// filled from what the test publishes as the recorder would.

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "collector/dk1835_decoder.h"
#include "collector/tests/pty_pair.h"
#include "collector/tests/test_controller.h"
#include "platform/db/database.h"
#include "platform/portlink/portlink.h"
#include "platform/recordkit/record_kit.h"
#include "platform/sharedfeed/sharedfeed.h"
#include "platform/win/paths.h"
#include "platform/win/profile.h"
#include "platform/win/registry.h"
#include "platform/win/tests/child_process.h"
#include "platform/win/tests/free_port.h"
#include "platform/win/tests/temp_root.h"
#include "platform/win/winmsg.h"

namespace {

// Runs the built Collector as a child process while the test plays the recorder around it. Device
// bytes go in through a pseudo-terminal and come back over the text link into the fixture's list;
// stored texts go out through the shared feed and are looked for in the database. The program
// takes its link port and device binding from settings, so a test must write them before starting
// it. Its state is seen from outside, through its standard output, its window messages and its
// exit code.
constexpr uint32_t kTextLinkMessage = 0x80B;

class CollectorProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Another process can take a free port between the choice and the listen, so a failed listen
    // is tried again with a new port, five times at most.
    for (int attempt = 0; attempt < 5 && !listening_; ++attempt) {
      port_ = win::testing::FreePort();
      PTL_SetInterfaceValues(
          [this](uint32_t, const tagTEXT_LINK_RECORD* record, size_t) {
            // The callback can run on another thread than the test, so the list is changed only
            // under the mutex. The record is copied, which frees the list from the lifetime of the
            // pointer.
            std::lock_guard lock(mutex_);
            records_.push_back(*record);
            arrived_.notify_all();
          },
          port_, kTextLinkMessage);
      listening_ = PTL_Listen();
    }
    ASSERT_TRUE(listening_);
    // The program must be told the very port on which the listen succeeded.
    ASSERT_TRUE(win::WritePrivateProfileString("SYSTEM", "ExternalPort", std::to_string(port_),
                                               win::WindowsDirectory() / "halvane.dat"));
    ASSERT_TRUE(collector::testing::BindCameraTwoToComOne(pty_.slaveName(), 3));
  }
  void TearDown() override {
    // Ended while the fixture's members still exist, because the callback reaches them through
    // this.
    PTL_End();
    SHF_Close();
  }
  // Returns a copy of what has arrived, on a timeout as well, so the caller has to check the count
  // before using an index.
  std::vector<tagTEXT_LINK_RECORD> WaitRecords(size_t count) {
    std::unique_lock lock(mutex_);
    // The program opens its devices 5 s after its start.
    arrived_.wait_for(lock, std::chrono::seconds(25), [&] { return records_.size() >= count; });
    return records_;
  }
  // DVR_TEST_BIN must be set, as a null result of getenv cannot make a std::string.
  static std::string Program(const char* name = "Collector") {
    return std::string(std::getenv("DVR_TEST_BIN")) + "/" + name;
  }

  TempRoot root_{"dvr-collector-run"};
  PtyPair pty_;
  int port_ = 0;
  bool listening_ = false;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<tagTEXT_LINK_RECORD> records_;
};

TEST_F(CollectorProgramTest, ADeviceLineReachesTheRecorderAndItsStoredTextTheDatabase) {
  ChildProcess collector([] {
    const std::string program = Program();
    ::execl(program.c_str(), "Collector", static_cast<char*>(nullptr));
    // Reached only when execl fails, since a successful exec does not return.
    return 127;
  });
  // Until the program has opened the port, bytes are simply kept for it.
  const std::string line = "CASH 0001  O'Brien  12.50";
  pty_.Send(line);
  const std::vector<tagTEXT_LINK_RECORD> records = WaitRecords(1);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].kind, 1);
  EXPECT_EQ(records[0].device, 3u);
  EXPECT_EQ(std::string(records[0].text), line);
  for (int camera = 0; camera < 32; ++camera)
    EXPECT_EQ(records[0].cameraFlags[camera], camera == 1 ? 1 : 0) << camera;

  // The recorder stores the text with camera 2's frame and publishes it.
  tagLIVE_TEXT_INFO info{};
  info.databaseNo = 3;
  info.camera = 1;
  // Year, month, day of the week, day, hour, minute, second and millisecond: Thursday, 20 June
  // 2024, 15:48:05.120.
  info.time = {2024, 6, 4, 20, 15, 48, 5, 120};
  std::snprintf(info.path, sizeof info.path, "%s", "/data/M4DATA00003.DAT");
  info.position = 8192;
  ASSERT_TRUE(SHF_WriteTextInfo(&info, line.data(), uint32_t(line.size()), nullptr, 0));

  db::Error error;
  auto database = db::OpenDatabase(recordkit::kDefaultConnection, error);
  ASSERT_TRUE(database) << error.description;
  db::ResultSet rows;
  // The row is written by another process at its own pace, so the query is repeated. A query that
  // fails counts as not yet there and does not end the wait.
  EXPECT_TRUE(WaitUntil(
      [&] {
        return database->Query("SELECT f_systime, f_savepath, f_savepos, f_cam, f_text FROM "
                               "pos_text",
                               {}, rows, error) &&
               !rows.rows.empty();
      },
      10000));
  ASSERT_EQ(rows.rows.size(), 1u);
  // The fields follow each other as 4, then six times 2, then 3 digits, with the day of the week
  // kept: 2024 06 04 20 15 48 05 120.
  EXPECT_EQ(*rows.rows[0][0], "2024060420154805120");
  EXPECT_EQ(*rows.rows[0][1], "/data/M4DATA00003.DAT");
  EXPECT_EQ(*rows.rows[0][2], "8192");
  EXPECT_EQ(*rows.rows[0][3], "1");
  // The quote in O'Brien must come through unchanged; put bare into an SQL string, it would end
  // the string early.
  EXPECT_EQ(*rows.rows[0][4], line);

  // The recorder closes it through its window.
  EXPECT_TRUE(win::PostMessage("Collector", win::WM_CLOSE, 0, 0).ok());
  EXPECT_EQ(collector.Wait(), 0);
}

TEST_F(CollectorProgramTest, TheTestControllersRecordsReachTheRecorderAsLines) {
  std::unique_ptr<ChildProcess> controller;
  const std::string name = collector::testing::StartController({"--example", "A", "--example", "B"}, controller);
  ASSERT_FALSE(name.empty());
  // Replaces the binding made in SetUp, so it has to come before the program starts.
  ASSERT_TRUE(collector::testing::BindCameraTwoToComOne(name, collector::kDk1835DeviceType));
  ChildProcess program([] {
    const std::string path = Program();
    ::execl(path.c_str(), "Collector", static_cast<char*>(nullptr));
    return 127;
  });
  const std::vector<tagTEXT_LINK_RECORD> records = WaitRecords(2);
  ASSERT_EQ(records.size(), 2u);
  // The expected lines carry the current local year in two digits, so it is worked out here; in
  // 2024 the first line would begin with 20/06/24.
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char year[4];
  std::snprintf(year, sizeof year, "%02d", local.tm_year % 100);
  EXPECT_EQ(std::string(records[0].text),
            std::string("20/06/") + year + "  03:48PM  22  APB Use OK  9497    Open  Relay1  IN");
  EXPECT_EQ(std::string(records[1].text),
            std::string("31/12/") + year + "  12:05AM  00  Directory  63016    Admit  Relay0  Relay2  ");
  // The record's device is the type bound to the port, just as type 3 came back as 3 in the test
  // above.
  EXPECT_EQ(records[0].device, 27u);
  EXPECT_EQ(records[0].cameraFlags[1], 1);

  ::kill(program.pid(), SIGTERM);
  // SIGTERM is an ordinary end for the program, like WM_CLOSE, and gives 0 too.
  EXPECT_EQ(program.Wait(), 0);
  ::kill(controller->pid(), SIGTERM);
  EXPECT_EQ(controller->Wait(), 0);
}

// The lines the program writes on standard output (its tray's states).
class ProgramOutput {
 public:
  explicit ProgramOutput(const std::string& program) {
    int out[2];
    // Without a pipe there is no child, and child() must not be called. NextLine then returns ""
    // after its limit, because poll ignores a negative descriptor.
    if (::pipe(out) != 0) return;
    child_ = std::make_unique<ChildProcess>([&] {
      ::dup2(out[1], STDOUT_FILENO);
      ::execl(program.c_str(), "Collector", static_cast<char*>(nullptr));
      return 127;
    });
    ::close(out[1]);
    // The parent's write end is closed by now, so read returns 0 once the child's copies are gone,
    // and NextLine need not wait out its limit.
    fd_ = out[0];
  }
  ~ProgramOutput() {
    if (fd_ >= 0) ::close(fd_);
  }
  // The next line, or "" when none comes within the time.
  std::string NextLine(int limitMs) {
    // One deadline covers the whole line; each round of the loop waits only for what is left of
    // it.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (buffer_.find('\n') == std::string::npos) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          end - std::chrono::steady_clock::now());
      pollfd in{fd_, POLLIN, 0};
      if (left.count() <= 0 || ::poll(&in, 1, int(left.count())) <= 0) return "";
      char bytes[256];
      const ssize_t n = ::read(fd_, bytes, sizeof bytes);
      if (n <= 0) return "";
      buffer_.append(bytes, size_t(n));
    }
    // One read can bring several lines. With "a\nb" in the buffer this returns "a" and keeps "b"
    // for the next call.
    const size_t at = buffer_.find('\n');
    std::string line = buffer_.substr(0, at);
    buffer_.erase(0, at + 1);
    return line;
  }
  ChildProcess& child() { return *child_; }

 private:
  std::unique_ptr<ChildProcess> child_;
  int fd_ = -1;
  std::string buffer_;
};

TEST_F(CollectorProgramTest, TheTrayTellsTheStartsStateAfterFiveSeconds) {
  ProgramOutput running(Program());
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(running.NextLine(15000), "Collector: Capturing data ... ");
  // The clock is read after the child was started, so slightly less than the 5 s can be measured;
  // the bound leaves half a second for this.
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(4500));
  // The first copy is still running, which is why this one has to give up with exit code 1.
  ChildProcess second([] {
    const std::string program = Program();
    ::execl(program.c_str(), "Collector", static_cast<char*>(nullptr));
    return 127;
  });
  EXPECT_EQ(second.Wait(), 1) << "one copy a system folder";
  EXPECT_TRUE(win::PostMessage("Collector", win::WM_CLOSE, 0, 0).ok());
  EXPECT_EQ(running.child().Wait(), 0);
}

TEST_F(CollectorProgramTest, WithoutTheRecordersLinkTheTraySaysSoUntilTheLinkComes) {
  PTL_End();  // the recorder's side is gone
  ProgramOutput running(Program());
  EXPECT_EQ(running.NextLine(15000), "Collector: Fail to connect to DVR");
  // The link is tried again every 5 s.
  PTL_SetInterfaceValues([](uint32_t, const tagTEXT_LINK_RECORD*, size_t) {}, port_, kTextLinkMessage);
  // Listens on the same port as before, since the program's settings still name it.
  ASSERT_TRUE(PTL_Listen());
  // The limit is longer than one 5 s interval, so at least one new try falls within it.
  EXPECT_EQ(running.NextLine(8000), "Collector: Capturing data ... ");
  ::kill(running.child().pid(), SIGTERM);
  EXPECT_EQ(running.child().Wait(), 0);
}

TEST_F(CollectorProgramTest, APortThatDoesNotOpenIsNamedAndOnlyTheSetupProgramReopensIt) {
  auto com1 = win::RegKey::Create(win::Hive::LocalMachine, "SOFTWARE\\COLLECTOR\\COM\\1");
  // Overwrites the working terminal that SetUp had bound, so the start finds a port it cannot
  // open.
  com1->SetString("Device", "/dev/no-such-terminal");
  ProgramOutput running(Program());
  EXPECT_EQ(running.NextLine(15000), "Collector: Serial port is not opened");

  // The port's record now names the terminal.
  com1->SetString("Device", pty_.slaveName());
  // Sends the reopen request under a given sender name. A window of that name exists only for
  // PeripheralWizard, and it lives until the lambda returns, so it is there throughout the send.
  const auto reopen = [](std::string_view sender, win::LPARAM record) {
    std::unique_ptr<win::Endpoint> window;
    if (sender == "PeripheralWizard")
      window = std::make_unique<win::Endpoint>(
          "PeripheralWizard", [](const win::Message&) { return win::LRESULT{0}; });
    win::SendOptions from;
    from.sender = sender;
    return win::SendMessage("Collector", 0x22AB, 1, record, from);
  };
  // The message is delivered, hence ok(), but the answer 0 says that nothing was reopened.
  const win::SendReply stranger = reopen("PeripheralWizard-not", 1);
  ASSERT_TRUE(stranger.ok());
  EXPECT_EQ(stranger.result, 0);
  // Only record 1 is bound; 0 and 2 are its neighbours on either side and are answered with 0.
  for (const win::LPARAM record : {0, 2}) {
    const win::SendReply outside = reopen("PeripheralWizard", record);
    ASSERT_TRUE(outside.ok());
    EXPECT_EQ(outside.result, 0) << record;
  }
  const win::SendReply reopened = reopen("PeripheralWizard", 1);
  ASSERT_TRUE(reopened.ok());
  EXPECT_EQ(reopened.result, 1);

  // The answer 1 alone does not show that the port is read again; a line coming through does.
  const std::string line = "SALE 2 x 1.10";
  pty_.Send(line);
  const std::vector<tagTEXT_LINK_RECORD> records = WaitRecords(1);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(std::string(records[0].text), line);
  EXPECT_TRUE(win::PostMessage("Collector", win::WM_CLOSE, 0, 0).ok());
  EXPECT_EQ(running.child().Wait(), 0);
}

}  // namespace

namespace {

// The bytes the device side reads within the time, each with its arrival.
std::vector<std::pair<char, std::chrono::steady_clock::time_point>> ReadFor(int fd, int ms) {
  std::vector<std::pair<char, std::chrono::steady_clock::time_point>> got;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    pollfd in{fd, POLLIN, 0};
    if (left.count() <= 0 || ::poll(&in, 1, int(left.count())) <= 0) break;
    char bytes[64];
    const ssize_t n = ::read(fd, bytes, sizeof bytes);
    // The time is taken after the read, so bytes that arrive in one read get nearly the same time.
    // A read that fails or gives nothing adds no entry.
    for (ssize_t i = 0; i < n; ++i) got.emplace_back(bytes[i], std::chrono::steady_clock::now());
  }
  return got;
}

TEST_F(CollectorProgramTest, AControllerIsPolledEveryTwoSecondsUntilItAnswers) {
  ASSERT_TRUE(collector::testing::BindCameraTwoToComOne(pty_.slaveName(), collector::kDk1835DeviceType));
  ChildProcess program([] {
    const std::string path = Program();
    ::execl(path.c_str(), "Collector", static_cast<char*>(nullptr));
    return 127;
  });
  const auto polls = ReadFor(pty_.master(), 11000);  // the start after 5 s, then 3 polls
  ASSERT_GE(polls.size(), 2u);
  for (size_t i = 0; i < polls.size(); ++i) {
    EXPECT_EQ(polls[i].first, 'Y') << i;
    if (i == 0) continue;
    const auto gap = polls[i].second - polls[i - 1].second;
    // The bounds lie around the 2 s interval and leave room for scheduling delays on both sides.
    EXPECT_GT(gap, std::chrono::milliseconds(1500)) << i;
    EXPECT_LT(gap, std::chrono::milliseconds(2600)) << i;
  }
  pty_.Send("Z");
  const auto after = ReadFor(pty_.master(), 1500);  // a poll already on its way may come
  EXPECT_LE(after.size(), 1u);
  // 4.5 s would hold two more polls, so silence here shows that the answer ended the polling.
  EXPECT_TRUE(ReadFor(pty_.master(), 4500).empty());
  ::kill(program.pid(), SIGTERM);
  EXPECT_EQ(program.Wait(), 0);
}

}  // namespace
