// Who gets a session on the main port, and for how long.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "remotegate/tests/server_fixture.h"
#include "remotegate/tests/test_client.h"

using namespace rgate;

namespace {

class SessionsTest : public rgate::testing::ServerTest {
 protected:
  void SetUp() override { WriteStandardUsers(); }
  // True when the client gets the echo reply.
  static bool Served(TestClient& client) {
    return client.Send("NT12345") && client.Read(2) == std::optional<std::string>("ST");
  }
};

TEST_F(SessionsTest, BlockedAddressIsClosedWithoutAByte) {
  WriteConfig(rgate::testing::BasicConfig() +
              "[PREVENTIP]\nUSE=1\nCOUNT=3\nDATA_1=10.1.1.1\nDATA_2=127.0.0.2\n");
  StartServer();
  TestClient blocked(port(), "127.0.0.2");
  ASSERT_TRUE(blocked.connected());
  EXPECT_TRUE(blocked.ClosedWithoutData());
  TestClient allowed(port(), "127.0.0.1");
  EXPECT_TRUE(Served(allowed));

  // The list is read at every connection: switched off, the address is served.
  WriteConfig(rgate::testing::BasicConfig() + "[PREVENTIP]\nUSE=0\nCOUNT=2\nDATA_2=127.0.0.2\n");
  TestClient again(port(), "127.0.0.2");
  EXPECT_TRUE(Served(again));
}

TEST_F(SessionsTest, TwoHundredClientsAtOnceAreServed) {
  WriteConfig(rgate::testing::BasicConfig());
  FrameOptions options;
  options.limits = ListenerLimits{.sessionsPerPort = 256, .sessionsPerAddress = 256,
                                  .unloggedPerPort = 256, .unloggedPerAddress = 256};
  StartServer(options);
  std::vector<std::unique_ptr<TestClient>> clients;
  for (int i = 0; i < 200; ++i) {
    clients.push_back(std::make_unique<TestClient>(port()));
    ASSERT_TRUE(clients.back()->connected()) << i;
  }
  for (auto& client : clients) ASSERT_TRUE(client->Send("NT12345"));
  for (size_t i = 0; i < clients.size(); ++i)
    EXPECT_EQ(clients[i]->Read(2), std::optional<std::string>("ST")) << i;
  EXPECT_EQ(frame().MainListener().Count(), 200u);
}

TEST_F(SessionsTest, SessionsPerAddressAreCapped) {
  WriteConfig(rgate::testing::BasicConfig("RemoteMaxPerAddress=2\n"));
  StartServer();
  TestClient first(port()), second(port());
  EXPECT_TRUE(Served(first));
  EXPECT_TRUE(Served(second));
  TestClient third(port());
  EXPECT_TRUE(third.ClosedWithoutData());
  TestClient other(port(), "127.0.0.3");  // another address is still served
  EXPECT_TRUE(Served(other));
}

TEST_F(SessionsTest, IdleClientsAreClosedAfterTheTimeOut) {
  WriteConfig(rgate::testing::BasicConfig("RemoteLoginTimeout=1\nRemoteIdleTimeout=2\n"));
  StartServer();
  TestClient silent(port());
  TestClient talking(port());
  ASSERT_TRUE(talking.Send(TestClient::Login("admin", "Secret1")));
  ASSERT_TRUE(talking.Read(64));
  // Without a login the time-out is the login time-out (1 s); after one the
  // idle time-out (2 s), restarted by every request.
  EXPECT_TRUE(silent.ClosedWithoutData(3000));
  EXPECT_TRUE(Served(talking));
  EXPECT_TRUE(talking.ClosedWithoutData(4000));
  // Ended sessions leave the list, and with them their memory.
  for (int i = 0; i < 50 && frame().MainListener().Count() > 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(frame().MainListener().Count(), 0u);
}

}  // namespace
