// The main frame's link with the recorder: the client-list heartbeat, the
// login notices and the records it takes.

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "platform/win/winmsg.h"
#include "remotegate/rgate_records.h"
#include "remotegate/tests/server_fixture.h"
#include "remotegate/tests/test_client.h"

using namespace rgate;
using namespace std::chrono_literals;

namespace {

// A stand-in for the recorder: the window "DVR" that keeps what it gets.
class FakeRecorder {
 public:
  FakeRecorder()
      : window_("DVR", [this](const win::Message& m) {
          if (m.message == win::WM_COPYDATA)
            records_.push_back({static_cast<uint32_t>(m.dwData),
                                std::string(reinterpret_cast<const char*>(m.data.data()),
                                            m.data.size())});
          else
            messages.push_back({m.message, m.wParam, m.lParam});
          return win::LRESULT{0};
        }) {}
  struct Record {
    uint32_t kind;
    std::string text;
  };
  // Serves the window for `time`; gives the records of `kind` got so far.
  std::vector<std::string> Serve(std::chrono::milliseconds time, uint32_t kind) {
    const auto until = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < until) window_.WaitAndDispatch(20);
    std::vector<std::string> texts;
    for (const Record& r : records_)
      if (r.kind == kind) texts.push_back(r.text);
    return texts;
  }
  // Serves the window until a record of `kind` with this text came.
  bool WaitFor(uint32_t kind, const std::function<bool(const std::string&)>& wanted,
               std::chrono::milliseconds limit = 5000ms) {
    const auto until = std::chrono::steady_clock::now() + limit;
    size_t seen = 0;
    while (std::chrono::steady_clock::now() < until) {
      window_.WaitAndDispatch(20);
      for (; seen < records_.size(); ++seen)
        if (records_[seen].kind == kind && wanted(records_[seen].text)) return true;
    }
    return false;
  }
  bool valid() const { return window_.IsValid(); }

  struct Posted {
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
    bool operator==(const Posted&) const = default;
  };
  std::vector<Posted> messages;

 private:
  std::vector<Record> records_;
  win::Endpoint window_;
};

class FrameTest : public rgate::testing::ServerTest {
 protected:
  void SetUp() override {
    WriteConfig(rgate::testing::BasicConfig());
    WriteStandardUsers();
    FrameOptions options;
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
  EXPECT_TRUE(recorder.WaitFor(CDS_CLIENT_LIST, empty));
  TestClient a(port()), b(port(), "127.0.0.2");
  ASSERT_TRUE(a.Send("NT12345") && a.Read(2));
  ASSERT_TRUE(b.Send("NT12345") && b.Read(2));
  EXPECT_TRUE(recorder.WaitFor(CDS_CLIENT_LIST, [](const std::string& text) {
    return text == "127.0.0.1, 127.0.0.2" || text == "127.0.0.2, 127.0.0.1";
  }));
}

TEST_F(FrameTest, OneLoginNoticeForTwoLoginsInARow) {
  FakeRecorder recorder;
  // The login's notice is a synchronous send: the recorder serves its window
  // meanwhile on this thread, so the clients run on their own.
  std::atomic<int> granted = 0;
  std::thread clients([&] {
    for (int i = 0; i < 2; ++i) {
      TestClient client(port());
      if (client.Send(TestClient::Login("admin", "Secret1")) &&
          client.Read(4, 5000) == std::optional<std::string>("FAOK"))
        ++granted;
    }
  });
  auto notices = recorder.Serve(1000ms, CDS_REMOTE_LOGIN);
  clients.join();
  EXPECT_EQ(granted, 2);
  EXPECT_EQ(notices, std::vector<std::string>{"admin,127.0.0.1"});
}

TEST_F(FrameTest, AudioModeIsPostedToTheRecorder) {
  FakeRecorder recorder;
  std::thread client([&] {
    TestClient c(port());
    c.Send(TestClient::Login("admin", "Secret1"));
    c.Read(64);
    c.Send("GA03X");  // an unknown mode letter does nothing
    c.Send("GA03L");
    c.Send("GA12N");
    c.Send("NT12345");
    c.Read(2);
  });
  recorder.WaitFor(CDS_REMOTE_LOGIN, [](const std::string&) { return true; });
  for (int i = 0; i < 100 && recorder.messages.size() < 2; ++i) recorder.Serve(20ms, 0);
  client.join();
  EXPECT_EQ(recorder.messages, (std::vector<FakeRecorder::Posted>{
                                   {WM_CHANNEL_COMMAND, 3, 6}, {WM_CHANNEL_COMMAND, 12, 9}}));
}

TEST_F(FrameTest, TakesPosRecordsOfTheirSizeOnly) {
  std::atomic<int> taken = 0;
  frame().SetPosRecordSink([&](const std::vector<std::byte>& record) {
    if (record.size() == kPosRecordBytes) ++taken;
  });
  std::vector<std::byte> record(kPosRecordBytes), shorter(kPosRecordBytes - 1);
  EXPECT_TRUE(win::SendCopyData(kServerTitle, CDS_POS_RECORD, record).ok());
  EXPECT_TRUE(win::SendCopyData(kServerTitle, CDS_POS_RECORD, shorter).ok());
  frame().FlushIntake();
  EXPECT_EQ(taken, 1);
}

TEST_F(FrameTest, EventNoticeOpensTheEventWindow) {
  EXPECT_EQ(frame().Context().settings.GetLastEventTime(), 0);
  std::vector<std::byte> notice(64);
  EXPECT_TRUE(win::SendCopyData(kServerTitle, CDS_EVENT_NOTICE, notice).ok());
  frame().FlushIntake();
  EXPECT_NE(frame().Context().settings.GetLastEventTime(), 0);
}

TEST_F(FrameTest, ClosesOnWmClose) {
  EXPECT_TRUE(win::PostMessage(kServerTitle, win::WM_CLOSE, 0, 0).ok());
  StopServer();  // returns once the loop has ended
}

}  // namespace
