// The main frame's link with the recorder: the client-list heartbeat, the
// login notices, the records it takes and its listening state.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <future>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/win/paths.h"
#include "platform/win/winmsg.h"
#include "common/records/rgate_records.h"
#include "remotegate/tests/fake_recorder.h"
#include "remotegate/tests/server_fixture.h"
#include "remotegate/tests/test_client.h"

using namespace rgate;
using rgate::testing::FakeRecorder;
using rgate::testing::PumpUntil;
using namespace std::chrono_literals;

namespace {

class FrameTest : public rgate::testing::ServerTest {
 protected:
  void SetUp() override {
    WriteConfig(rgate::testing::BasicConfig());
    WriteStandardUsers();
    FrameOptions options;
    // A short period lets a test see several heartbeats without a long wait.
    options.clientListPeriod = 100ms;
    StartServer(options);
  }
};

TEST_F(FrameTest, ClientListHeartbeat) {
  FakeRecorder recorder;
  ASSERT_TRUE(recorder.valid());
  // No client: an empty record, and again at every period.
  auto empty = [](const std::string& text) { return text.empty(); };
  EXPECT_TRUE(recorder.WaitFor(CDS_CLIENT_LIST, empty));
  // Skipping one record means the first heartbeat cannot satisfy this wait too.
  EXPECT_TRUE(recorder.WaitFor(CDS_CLIENT_LIST, empty, 1));
  TestClient a(port()), b(port(), "127.0.0.2");
  // Reading the two-byte reply shows that the server has taken the client before the list is
  // awaited.
  ASSERT_TRUE(a.Send("NT12345") && a.Read(2));
  ASSERT_TRUE(b.Send("NT12345") && b.Read(2));
  // Either order of the two addresses is accepted.
  EXPECT_TRUE(recorder.WaitFor(CDS_CLIENT_LIST, [](const std::string& text) {
    return text == "127.0.0.1, 127.0.0.2" || text == "127.0.0.2, 127.0.0.1";
  }));
}

TEST_F(FrameTest, OneLoginNoticeForTwoLoginsInARow) {
  FakeRecorder recorder;
  for (int i = 0; i < 2; ++i) {
    // The client closes at the end of each turn, so the second login comes over a new connection.
    TestClient client(port());
    ASSERT_TRUE(client.Send(TestClient::Login("admin", "Secret1")));
    EXPECT_EQ(client.Read(4), std::optional<std::string>("FAOK"));
  }
  // The whole list is compared, so a second notice for the same user and address would fail.
  EXPECT_EQ(recorder.Texts(CDS_REMOTE_LOGIN), std::vector<std::string>{"admin,127.0.0.1"});
}

TEST_F(FrameTest, AudioModeIsPostedToTheRecorder) {
  FakeRecorder recorder;
  TestClient client(port());
  client.Send(TestClient::Login("admin", "Secret1"));
  client.Read(64);
  client.Send("GA03X");  // an unknown mode letter does nothing
  client.Send("GA03L");
  client.Send("GA12N");
  // Each post carries the channel and then a code for the letter: GA03L gives 3 and 6, GA12N gives
  // 12 and 9.
  const std::vector<FakeRecorder::Posted> want = {{WM_CHANNEL_COMMAND, 3, 6},
                                                  {WM_CHANNEL_COMMAND, 12, 9}};
  EXPECT_TRUE(PumpUntil([&] { return recorder.Posts().size() >= 2; }));
  // The unknown mode was sent first, so a post for it would stand ahead of these two and break the
  // equality.
  EXPECT_EQ(recorder.Posts(), want);
}

TEST_F(FrameTest, TakesPosRecordsOfTheirSizeOnly) {
  std::atomic<int> taken = 0;
  frame().SetPosRecordSink([&](const std::vector<std::byte>& record) {
    if (record.size() == kPosRecordBytes) ++taken;
  });
  // The records come from the collector's window on another thread; the
  // frame serves them here.
  std::thread sender([] {
    win::Endpoint collector("Collector", [](const win::Message&) { return win::LRESULT{0}; });
    win::SendOptions from;
    from.sender = "Collector";
    std::vector<std::byte> record(kPosRecordBytes), shorter(kPosRecordBytes - 1);
    // The record one byte short goes first, so its send is over before the full one can be
    // counted.
    win::SendCopyData(kServerTitle, CDS_POS_RECORD, shorter, from);
    win::SendCopyData(kServerTitle, CDS_POS_RECORD, record, from);
  });
  EXPECT_TRUE(PumpUntil([&] { return taken > 0; }));
  sender.join();
  frame().FlushIntake();
  EXPECT_EQ(taken, 1);
}

TEST_F(FrameTest, EventNoticeOpensTheEventWindow) {
  // The wait below looks for any time other than 0, so it proves something only from this start.
  EXPECT_EQ(frame().Context().settings.GetLastEventTime(), 0);
  FakeRecorder recorder;  // the notices count only from the recorder's window
  std::thread sender([] {
    win::SendOptions from;
    from.sender = "DVR";
    win::SendCopyData(kServerTitle, CDS_EVENT_NOTICE, std::vector<std::byte>(64), from);
  });
  EXPECT_TRUE(PumpUntil([&] { return frame().Context().settings.GetLastEventTime() != 0; }));
  // Joined after the pumping: the send is served on this thread, which must not block on the
  // sender first.
  sender.join();
}

TEST_F(FrameTest, TrayShowsTheListeningState) {
  EXPECT_TRUE(PumpUntil([&] { return frame().TrayTip() == "Listening"; }));
  EXPECT_EQ(frame().TrayIconId(), CRGateMainFrame::kIconListening);
}

}  // namespace

namespace {

// No SetUp here, so the test can write its own configuration before it starts the server.
class IdleExitTest : public rgate::testing::ServerTest {};

TEST_F(IdleExitTest, ClosesAtTheFirstCheckWithoutClients) {
  WriteConfig(rgate::testing::BasicConfig("RGATEKILL=2\n"));
  WriteStandardUsers();
  FrameOptions options;
  options.idleExitPeriod = 100ms;
  StartServer(options);
  {
    TestClient client(port());
    ASSERT_TRUE(client.Send("NT12345") && client.Read(2));
    // The condition is never true, so this pumps for the full 350 ms, past the checks at 100, 200
    // and 300 ms.
    PumpUntil([] { return false; }, 350ms);  // three checks with a client
    EXPECT_TRUE(frame().IsServing());
  }
  // The client closed at the end of the block above, so the next check finds none.
  EXPECT_TRUE(PumpUntil([&] { return !frame().IsServing(); }));
}

}  // namespace

namespace {

class ListenFailureTest : public rgate::testing::ServerTest {};

TEST_F(ListenFailureTest, NamesThePortAndTheReason) {
  WriteConfig(rgate::testing::BasicConfig());
  // A port that another socket listens on.
  const int taken = ::socket(AF_INET, SOCK_STREAM, 0);
  // The port is left at 0, so the system picks a free one and getsockname tells which. The socket
  // stays open through the loop to keep that port busy.
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  ASSERT_EQ(::bind(taken, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(::listen(taken, 1), 0);
  ASSERT_EQ(::getsockname(taken, reinterpret_cast<sockaddr*>(&addr), &len), 0);
  const int busyPort = ntohs(addr.sin_port);

  struct Case {
    int port;
    std::string reason;
  };
  // The cases fail at different steps: the busy port is refused by bind, while 70000 is above
  // 65535, the highest port number.
  for (const Case& c : {Case{busyPort, "bind: Address already in use"},
                        Case{70000, "not a port number"}}) {
    SCOPED_TRACE(c.port);
    FrameOptions options;
    options.mainPort = c.port;
    ::testing::internal::CaptureStderr();
    StartServer(options);
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(frame().IsServing());
    const std::string line = "cannot listen on port " + std::to_string(c.port) + ": " + c.reason;
    // The same line is expected on stderr and in the log, where it follows a tag and ends in CR
    // LF. Both are searched, since other text may surround it.
    EXPECT_NE(errors.find(line), std::string::npos) << errors;
    std::ifstream log(win::ToNativePath("c:\\rgatelog.txt"));
    const std::string logged((std::istreambuf_iterator<char>(log)),
                             std::istreambuf_iterator<char>());
    EXPECT_NE(logged.find("[Listen] " + line + "\r\n"), std::string::npos) << logged;
    // The next case starts a server in the same fixture, so this one must stop first.
    StopServer();
  }
  ::close(taken);
}

}  // namespace
