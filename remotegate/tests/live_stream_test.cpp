// The live-stream port end to end: clients holding a hello's session key
// send their 26-byte records and get frames as fast as they read.

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "remotegate/live_tickets.h"
#include "remotegate/steady_ms.h"
#include "remotegate/tests/live_test_support.h"
#include "remotegate/tests/server_fixture.h"

using namespace rgate;
using namespace rgate::testing;
using namespace std::chrono_literals;

namespace {

// Drives the live-stream port, where a 26-byte record with a session key takes the place of a
// login. The first test gets its key from a real hello on the main port; most others enter a
// ticket straight into the running server's table and so skip the login. Clients bind to different
// 127.0.0.x addresses to act as separate hosts, which the key, lockout and cap rules tell apart.
// Frames come from the shared feed, in some tests from a publisher thread that has to be joined
// before teardown closes the feed.
class LiveStreamTest : public ServerTest {
 protected:
  void SetUp() override {
    WriteConfig(BasicConfig());
    WriteStandardUsers();
  }
  // Kept out of SetUp so that a test can first change the configuration, or start the server with
  // its own options instead.
  void Start() {
    StartServer();
    ASSERT_TRUE(frame().LiveServer().IsRunning());
  }
  void TearDown() override {
    ServerTest::TearDown();
    SHF_Close();
  }
  int livePort() { return frame().LiveServer().Port(); }
  // A ticket of our own making for the loopback client: every camera, the
  // deadline given.
  uint32_t Ticket(uint32_t key, uint64_t deadlineMs = 0, const char* peer = "127.0.0.1") {
    tagLIVE_TICKET ticket;
    ticket.sessionKey = key;
    ticket.deadlineMs = deadlineMs;
    for (auto& flag : ticket.cameraFlags) flag = 1;
    std::snprintf(ticket.peerAddress, sizeof ticket.peerAddress, "%s", peer);
    EXPECT_TRUE(frame().Context().liveTickets.Enter(ticket));
    return key;
  }
  // Waits until the server holds `count` live connections.
  bool Connections(int count) {
    return PumpUntil([&] { return frame().LiveServer().ConnectionCount() == count; }, 3s);
  }
};

TEST_F(LiveStreamTest, TheHellosKeyOpensTheStream) {
  Start();
  PublishFrame(1, 1, true, "key one");
  PublishFrame(1, 2, false, "next one");
  TestClient main(port());
  ASSERT_TRUE(main.Send(TestClient::Login("admin", "Secret1")));
  ASSERT_TRUE(main.Read(64));
  ASSERT_TRUE(main.Send("DA"));
  auto hello = main.Read(36);
  ASSERT_TRUE(hello);
  uint32_t key = 0;
  // The key starts at byte 7 of the hello, an odd offset, so it is copied out and not read through
  // a cast pointer.
  std::memcpy(&key, hello->data() + 7, 4);

  TestClient live(livePort());
  ASSERT_TRUE(live.Send(LiveRecord(LiveRequest(0b10, 0, 0, key))));
  auto first = ReadLive(live);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->header.channel, 1);
  EXPECT_EQ(first->header.continuation, 0);
  EXPECT_EQ(first->data, "key one");
  auto next = ReadLive(live);
  ASSERT_TRUE(next);
  EXPECT_EQ(next->data, "next one");
  // Nothing new: the stream says so, and not at line rate.
  std::vector<LiveMessage> idle;
  const auto until = std::chrono::steady_clock::now() + 500ms;
  while (std::chrono::steady_clock::now() < until)
    if (auto m = ReadLive(live, 200)) idle.push_back(*m);
  ASSERT_FALSE(idle.empty());
  // Ten messages in 500 ms allow about one every 50 ms.
  EXPECT_LE(idle.size(), 10u);
  // The first four characters are "XX" and two digits; the remaining 004400 tells that there is
  // nothing new.
  for (const LiveMessage& m : idle) EXPECT_EQ(m.statusText.substr(4), "004400");

  // The main session's logout voids the key: the stream closes and the key
  // opens nothing more.
  ASSERT_TRUE(main.Send(TestClient::Login("admin", "wrong")));
  ASSERT_TRUE(main.Read(64));
  bool closed = false;
  // Status messages may still be on their way, so they are read off first; the close is asked
  // about once a read brings nothing.
  for (int i = 0; i < 20 && !closed; ++i) closed = !ReadLive(live, 200).has_value() && live.ClosedWithoutData(100);
  EXPECT_TRUE(closed);
  TestClient again(livePort());
  ASSERT_TRUE(again.Send(LiveRecord(LiveRequest(0b10, 0, 0, key))));
  EXPECT_TRUE(again.ClosedWithoutData());
}

TEST_F(LiveStreamTest, KeysThatOpenNothing) {
  Start();
  // With a frame waiting, a key that opened the stream by mistake would bring data and fail the
  // check for a close without data.
  PublishFrame(0, 1, true, "key");
  const uint32_t key = Ticket(0x1234567);
  struct Case {
    const char* name;
    uint32_t key;
    const char* from;
  };
  for (const Case& c : {Case{"a wrong key", 0x7654321, "127.0.0.1"},
                        Case{"no key", 0, "127.0.0.1"},
                        Case{"the right key from another address", key, "127.0.0.2"}}) {
    TestClient client(livePort(), c.from);
    ASSERT_TRUE(client.Send(LiveRecord(LiveRequest(1, 0, 0, c.key))));
    EXPECT_TRUE(client.ClosedWithoutData()) << c.name;
  }
  TestClient right(livePort());
  ASSERT_TRUE(right.Send(LiveRecord(LiveRequest(1, 0, 0, key))));
  EXPECT_TRUE(ReadLive(right)) << "the right key from its own address";
}

TEST_F(LiveStreamTest, FiveWrongKeysInAMinuteShutTheAddressOut) {
  Start();
  const uint32_t key = Ticket(0xABCDEF);
  // 127.0.0.3 guesses five keys.
  for (int i = 0; i < 5; ++i) {
    TestClient guess(livePort(), "127.0.0.3");
    // The keys 1000 to 1004 were issued to nobody.
    ASSERT_TRUE(guess.Send(LiveRecord(LiveRequest(1, 0, 0, 1000 + i))));
    EXPECT_TRUE(guess.ClosedWithoutData());
  }
  // Its own ticket now, and yet refused; another address is served.
  Ticket(0xABCDE0, 0, "127.0.0.3");
  TestClient refused(livePort(), "127.0.0.3");
  // The result is left unchecked, because the server may have closed the connection before the
  // record goes out.
  refused.Send(LiveRecord(LiveRequest(1, 0, 0, 0xABCDE0)));
  EXPECT_TRUE(refused.ClosedWithoutData());
  PublishFrame(0, 1, true, "key");
  TestClient served(livePort());
  ASSERT_TRUE(served.Send(LiveRecord(LiveRequest(1, 0, 0, key))));
  EXPECT_TRUE(ReadLive(served));
}

TEST_F(LiveStreamTest, ThirtyClientsAreServedAndTheThirtyFirstIsReset) {
  Start();
  PublishFrame(0, 1, true, "key");
  std::vector<std::unique_ptr<TestClient>> clients;
  for (int i = 0; i < 30; ++i) {
    clients.push_back(std::make_unique<TestClient>(livePort()));
    ASSERT_TRUE(clients.back()->Send(LiveRecord(LiveRequest(1, 0, 0, Ticket(100 + i)))));
  }
  // All 30 are connected at this point, so this shows them served side by side and not one after
  // another.
  for (auto& client : clients) EXPECT_TRUE(ReadLive(*client));
  ASSERT_TRUE(Connections(30));
  TestClient late(livePort());
  EXPECT_TRUE(late.ClosedWithoutData());
  clients.pop_back();  // one leaves: a place again
  // Without this wait the next client could arrive while the server still counts 30, and be turned
  // away.
  ASSERT_TRUE(Connections(29));
  TestClient next(livePort());
  ASSERT_TRUE(next.Send(LiveRecord(LiveRequest(1, 0, 0, Ticket(200)))));
  EXPECT_TRUE(ReadLive(next));
}

TEST_F(LiveStreamTest, RecordsSplitAcrossSegmentsAndTwoInOne) {
  Start();
  PublishFrame(0, 1, true, "zero");
  PublishFrame(2, 1, true, "two");
  const uint32_t key = Ticket(77);
  TestClient client(livePort());
  const std::string first = LiveRecord(LiveRequest(1, 0, 0, key));
  // The record is cut into 11 and 15 bytes, so the server has to keep the first part until the
  // second comes.
  ASSERT_TRUE(client.Send(first.substr(0, 11)));
  EXPECT_FALSE(ReadLive(client, 300));  // half a record: nothing yet
  ASSERT_TRUE(client.Send(first.substr(11)));
  auto zero = ReadLive(client);
  ASSERT_TRUE(zero);
  EXPECT_EQ(zero->data, "zero");
  // Two records in one segment: the second's channel set holds.
  ASSERT_TRUE(client.Send(LiveRecord(LiveRequest(1, 0, 0, key)) +
                          LiveRecord(LiveRequest(0b100, 0, 0, key))));
  bool two = false;
  // Messages for the first record's channel may come before the change, so up to ten are looked at
  // for a frame of channel 2.
  for (int i = 0; i < 10 && !two; ++i) {
    auto m = ReadLive(client);
    ASSERT_TRUE(m);
    two = !m->status && m->header.channel == 2;
  }
  EXPECT_TRUE(two);
}

TEST_F(LiveStreamTest, ALargeKeyFrameArrivesByteForByte) {
  Start();
  std::string frame(60 * 1024, '\0');
  // The pattern repeats every 251 bytes, a prime, so a block that is lost or moved by 1024 or 4096
  // bytes does not line up with it again.
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<char>(i * 131 % 251);
  PublishFrame(3, 1, true, frame, 704, 480);
  PublishFrame(3, 2, false, frame.substr(0, 45000), 704, 480);
  TestClient client(livePort());
  ASSERT_TRUE(client.Send(LiveRecord(LiveRequest(0b1000, 0, 0, Ticket(5)))));
  auto key = ReadLive(client);
  ASSERT_TRUE(key);
  EXPECT_EQ(size_t{key->header.length}, frame.size());
  // Compared inside EXPECT_TRUE so that a mismatch does not print 60 KB.
  EXPECT_TRUE(key->data == frame);
  auto next = ReadLive(client);
  ASSERT_TRUE(next);
  EXPECT_TRUE(next->data == frame.substr(0, 45000));
}

TEST_F(LiveStreamTest, TheTimeLimitEndsTheStreamAtItsDeadlineAcrossReconnects) {
  Start();
  // The 800 ms run from here and belong to the key, not to a connection.
  const uint32_t key = Ticket(9, SteadyMs() + 800);
  std::atomic<bool> publishing{true};
  std::thread publisher([&] {
    for (uint32_t seq = 1; publishing; ++seq) {
      // A key frame in every five, 10 ms apart, gives a reconnecting client a starting point soon.
      PublishFrame(0, seq, seq % 5 == 1, "frame");
      std::this_thread::sleep_for(10ms);
    }
  });
  {
    TestClient first(livePort());
    ASSERT_TRUE(first.Send(LiveRecord(LiveRequest(1, 0, 0, key))));
    EXPECT_TRUE(ReadLive(first));
  }
  TestClient second(livePort());
  ASSERT_TRUE(second.Send(LiveRecord(LiveRequest(1, 0, 0, key))));
  const auto start = std::chrono::steady_clock::now();
  // Frames keep flowing, so the loop ends when the server closes the stream and not for want of
  // data.
  while (ReadLive(second, 1000)) {
  }
  const auto streamed = std::chrono::steady_clock::now() - start;
  EXPECT_LT(streamed, 1500ms);
  TestClient third(livePort());
  ASSERT_TRUE(third.Send(LiveRecord(LiveRequest(1, 0, 0, key))));
  // A limit counted anew for each connection would let this third one in.
  EXPECT_TRUE(third.ClosedWithoutData());
  publishing = false;
  publisher.join();
}

TEST_F(LiveStreamTest, BlockedAddressesAreClosed) {
  WriteConfig(BasicConfig() + "[PREVENTIP]\nUSE=1\nCOUNT=1\nDATA_1=127.0.0.4\n");
  Start();
  TestClient blocked(livePort(), "127.0.0.4");
  // The connect itself succeeds; the blocked address is dropped afterwards, before it has sent a
  // record.
  ASSERT_TRUE(blocked.connected());
  EXPECT_TRUE(blocked.ClosedWithoutData());
}

TEST_F(LiveStreamTest, AnAddressGetsNoMoreConnectionsThanItsCap) {
  FrameOptions options;
  // The second value, 2, is the number of connections one address may hold.
  options.limits = ListenerLimits{256, 2, 64, 16};
  StartServer(options);
  PublishFrame(0, 1, true, "key");
  const uint32_t key = Ticket(31);
  TestClient one(livePort()), two(livePort());
  // Both must be counted before the third connects, or the cap would not yet be reached.
  ASSERT_TRUE(Connections(2));
  TestClient three(livePort());
  EXPECT_TRUE(three.ClosedWithoutData());
  TestClient other(livePort(), "127.0.0.2");  // another address has its own
  ASSERT_TRUE(Connections(3));
  // The refused third connection must leave the earlier ones working.
  ASSERT_TRUE(one.Send(LiveRecord(LiveRequest(1, 0, 0, key))));
  EXPECT_TRUE(ReadLive(one));
}

// Clients come and go while frames flow, then the server stops under
// streaming clients; the sanitizer build runs this too.
TEST_F(LiveStreamTest, ConnectingAndLeavingWhileFramesFlowThenAStop) {
  Start();
  std::atomic<bool> publishing{true};
  std::thread publisher([&] {
    const std::string big(20000, 'b');
    for (uint32_t seq = 1; publishing; ++seq) {
      for (int camera = 0; camera < 4; ++camera) PublishFrame(camera, seq, seq % 10 == 1, big);
      std::this_thread::sleep_for(2ms);
    }
  });
  const uint32_t key = Ticket(4242);
  for (int round = 0; round < 150; ++round) {
    TestClient client(livePort());
    client.Send(LiveRecord(LiveRequest(0xF, 0, 0, key)));
    // Fifty of the 150 rounds wait for a frame; the other hundred leave right after sending, so
    // the server meets clients that are gone at different points.
    if (round % 3 == 0) ReadLive(client, 500);  // some leave at once, some after a frame
  }
  std::vector<std::unique_ptr<TestClient>> streaming;
  for (int i = 0; i < 8; ++i) {
    streaming.push_back(std::make_unique<TestClient>(livePort()));
    streaming.back()->Send(LiveRecord(LiveRequest(0xF, 0, 0, key)));
  }
  for (auto& client : streaming) EXPECT_TRUE(ReadLive(*client));
  // The publisher is still writing and eight clients are still streaming here; ending either first
  // would take away the case under test.
  StopServer();
  publishing = false;
  publisher.join();
}

}  // namespace
