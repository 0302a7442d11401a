// The main port against clients that do not play by the rules: blocks
// announced and never sent, slow clients holding connections, password
// guesses sent at once or between good logins. Everything runs on loopback
// with short time-outs.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "remotegate/tests/server_fixture.h"
#include "remotegate/tests/test_client.h"

using namespace rgate;
using namespace std::chrono_literals;

namespace {

// The test process's resident memory (the server runs in it), in bytes.
size_t ResidentBytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stoul(line.substr(6)) * 1024;
  return 0;
}

std::vector<std::unique_ptr<TestClient>> Connect(int port, const std::string& address, int count) {
  std::vector<std::unique_ptr<TestClient>> clients;
  for (int i = 0; i < count; ++i) {
    clients.push_back(std::make_unique<TestClient>(port, address.c_str()));
    EXPECT_TRUE(clients.back()->connected()) << address << " " << i;
  }
  return clients;
}

class HostileClientsTest : public rgate::testing::ServerTest {
 protected:
  void SetUp() override { WriteStandardUsers(); }

  // Logs in as the administrator; true when granted within a second.
  static bool LogsInWithinASecond(int port, const std::string& address) {
    TestClient client(port, address.c_str());
    const auto start = std::chrono::steady_clock::now();
    if (!client.Send(TestClient::Login("admin", "Secret1"))) return false;
    const auto reply = client.Read(64, 1000);
    return reply && reply->substr(0, 4) == "FAOK" && std::chrono::steady_clock::now() - start < 1s;
  }
  static std::string LoginResult(TestClient& client, const std::string& name,
                                 const std::string& password) {
    if (!client.Send(TestClient::Login(name, password))) return "";
    return client.Read(64, 5000).value_or("").substr(0, 4);
  }
};

TEST_F(HostileClientsTest, AnnouncedBlocksWithoutALoginTakeNoMemoryAndEndInTime) {
  WriteConfig(rgate::testing::BasicConfig("RemoteLoginTimeout=1\n"));
  StartServer();
  const size_t before = ResidentBytes();
  // 20 clients announce the largest block the protocol allows, 19 MB.
  auto large = Connect(port(), "127.0.0.1", 20);
  for (auto& client : large) ASSERT_TRUE(client->Send(std::string("BK1\0" "0019464192", 14)));
  // 10 more announce a block small enough before a login and trickle it.
  auto trickling = Connect(port(), "127.0.0.2", 10);
  for (auto& client : trickling) ASSERT_TRUE(client->Send("ET" + std::string(17, '0') + "4000"));
  std::atomic<bool> stop{false};
  std::thread trickle([&] {
    while (!stop) {
      for (auto& client : trickling) client->Send("x");
      std::this_thread::sleep_for(200ms);
    }
  });
  std::this_thread::sleep_for(300ms);
  EXPECT_LT(ResidentBytes(), before + (8u << 20));
  for (auto& client : large) EXPECT_TRUE(client->ClosedWithoutData(1000));
  // The login time-out (1 s) holds while a block is being read.
  for (auto& client : trickling) EXPECT_TRUE(client->ClosedWithoutData(3000));
  stop = true;
  trickle.join();
}

TEST_F(HostileClientsTest, RequestsBeforeALoginDoNotPutOffTheLoginTimeOut) {
  WriteConfig(rgate::testing::BasicConfig("RemoteLoginTimeout=1\n"));
  StartServer();
  TestClient chatty(port());
  const auto start = std::chrono::steady_clock::now();
  bool closed = false;
  while (!closed && std::chrono::steady_clock::now() - start < 4s) {
    chatty.Send("NT12345");
    closed = !chatty.Read(2, 300);
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
  EXPECT_TRUE(closed && chatty.ClosedWithoutData(100));
}

TEST_F(HostileClientsTest, BlockOfALoggedInClientGrowsWithItsBytes) {
  WriteConfig(rgate::testing::BasicConfig());
  StartServer();
  TestClient client(port());
  ASSERT_EQ(LoginResult(client, "admin", "Secret1"), "FAOK");
  const size_t before = ResidentBytes();
  ASSERT_TRUE(client.Send(std::string("BK1\0" "0019464192", 14) + std::string(1000, 'x')));
  std::this_thread::sleep_for(300ms);
  EXPECT_LT(ResidentBytes(), before + (4u << 20));
}

TEST_F(HostileClientsTest, SlowClientsKeepNobodyOut) {
  WriteConfig(rgate::testing::BasicConfig());
  StartServer();
  TestClient user(port(), "127.0.0.1");
  ASSERT_EQ(LoginResult(user, "admin", "Secret1"), "FAOK");

  // Slow clients: a request begun and never finished.
  auto slow = Connect(port(), "127.0.0.1", 64);
  for (auto& client : slow) client->Send("FA");
  EXPECT_TRUE(LogsInWithinASecond(port(), "127.0.0.1"));
  EXPECT_TRUE(LogsInWithinASecond(port(), "127.0.0.99"));

  // 256 more from 16 addresses: each of them, and another, still gets in.
  std::vector<std::unique_ptr<TestClient>> crowd;
  for (int a = 2; a < 18; ++a)
    for (auto& client : Connect(port(), "127.0.0." + std::to_string(a), 16)) {
      client->Send("FA");
      crowd.push_back(std::move(client));
    }
  for (int a = 2; a < 18; ++a)
    EXPECT_TRUE(LogsInWithinASecond(port(), "127.0.0." + std::to_string(a))) << a;
  EXPECT_TRUE(LogsInWithinASecond(port(), "127.0.0.100"));

  // The user logged in before them was never put out.
  ASSERT_TRUE(user.Send("NT12345"));
  EXPECT_EQ(user.Read(2), "ST");
}

TEST_F(HostileClientsTest, AFloodFromOtherAddressesEndsNoneOfAnAddresssFewSessions) {
  WriteConfig(rgate::testing::BasicConfig());
  StartServer();
  TestClient early(port(), "127.0.0.1");  // connected, its login still to come
  ASSERT_TRUE(early.Send("NT12345"));
  ASSERT_EQ(early.Read(2), "ST");
  std::vector<std::unique_ptr<TestClient>> flood;
  for (int a = 2; a < 10; ++a)
    for (auto& client : Connect(port(), "127.0.0." + std::to_string(a), 16))
      flood.push_back(std::move(client));
  EXPECT_EQ(LoginResult(early, "admin", "Secret1"), "FAOK");
}

class LoginThrottleTest : public HostileClientsTest {
 protected:
  void Start() {
    WriteConfig(rgate::testing::BasicConfig());
    FrameOptions options;
    options.loginPolicy = {.failuresPerSession = 3, .failuresPerAddress = 10,
                           .firstDelay = 50ms, .maxDelay = 200ms, .window = 600s};
    // Room for every guess at once: the throttle must hold by itself.
    options.limits = ListenerLimits{.sessionsPerPort = 256, .sessionsPerAddress = 256,
                                    .unloggedPerPort = 256, .unloggedPerAddress = 256};
    StartServer(options);
  }
};

TEST_F(LoginThrottleTest, GuessesSentAtOnceAreCheckedNoMoreThanTheLimit) {
  Start();
  auto guessers = Connect(port(), "127.0.0.1", 64);
  for (size_t i = 0; i < guessers.size(); ++i)
    ASSERT_TRUE(guessers[i]->Send(TestClient::Login("admin", "guess" + std::to_string(i))));
  for (auto& client : guessers) EXPECT_EQ(client->Read(64, 5000).value_or("").substr(0, 4), "FANO");
  // Only the admitted attempts were checked, each counted as a failure.
  EXPECT_EQ(frame().Context().loginGuard.Count("127.0.0.1"), 10);
  TestClient owner(port());
  EXPECT_EQ(LoginResult(owner, "admin", "Secret1"), "FANO");
}

TEST_F(LoginThrottleTest, GoodLoginsOfAnotherAccountDoNotClearTheGuesses) {
  Start();
  int guesses = 0;
  for (int i = 0; i < 30; ++i) {
    TestClient guesser(port());
    if (LoginResult(guesser, "admin", "guess" + std::to_string(i)) != "FANO") break;
    ++guesses;
    TestClient visitor(port());
    if (LoginResult(visitor, "guest", "visit") != "FAOK") break;
  }
  EXPECT_EQ(guesses, 10);
  TestClient visitor(port());
  EXPECT_EQ(LoginResult(visitor, "guest", "visit"), "FANO");  // the address is locked out
}

}  // namespace
