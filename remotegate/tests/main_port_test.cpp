// The main port end to end: a client on loopback against the running frame.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "common/scramble.h"
#include "remotegate/tests/server_fixture.h"
#include "remotegate/tests/test_client.h"

using dvr::ScrambleKey;
using dvr::ScrambleText;
using dvr::kDefaultScrambleBase;

using namespace rgate;
using namespace std::chrono_literals;

namespace {

class MainPortTest : public rgate::testing::ServerTest {
 protected:
  void SetUp() override {
    WriteConfig(rgate::testing::BasicConfig());
    WriteStandardUsers();
  }
  void Start() {
    FrameOptions options;
    options.loginPolicy = {.failuresPerSession = 3, .failuresPerAddress = 5,
                           .firstDelay = 100ms, .maxDelay = 400ms, .window = 600s};
    StartServer(options);
  }
  // Logs in and gives the 64-byte reply.
  std::string LogIn(TestClient& client, const std::string& name, const std::string& password) {
    EXPECT_TRUE(client.Send(TestClient::Login(name, password)));
    return client.Read(64).value_or("");
  }
  static uint32_t KeyOf(const std::string& hello) {
    uint32_t key = 0;
    std::memcpy(&key, hello.data() + 7, 4);
    return key;
  }
};

TEST_F(MainPortTest, LoginHelloAndCameraNames) {
  Start();
  TestClient client(port());
  ASSERT_TRUE(client.connected());
  // Before a login only FA, NT and FV are served: DA gets no reply.
  ASSERT_TRUE(client.Send("DA"));
  ASSERT_TRUE(client.Send("NT12345"));
  EXPECT_EQ(client.Read(2), "ST");
  ASSERT_TRUE(client.Send("FV00"));
  EXPECT_EQ(client.Read(8), "FV000000");

  EXPECT_EQ(LogIn(client, "guest", "visit"),
            "FAOK0001000200" + std::string(50, '\0'));

  ASSERT_TRUE(client.Send("DA"));
  auto hello = client.Read(32 + 4);
  ASSERT_TRUE(hello);
  EXPECT_EQ(hello->substr(0, 7), "DAV1009");
  EXPECT_EQ(hello->substr(11, 3), std::string(3, '\0'));  // reserved, POS flag 0
  // Cameras 0 and 1 are the guest's; 2 is stored for the network only, 3 unused.
  EXPECT_EQ(hello->substr(14), std::string("V1009\0", 6) + "00000004" + "11" + "00" + "1100");
  const uint32_t key = KeyOf(*hello);
  EXPECT_NE(key, 0u);
  // The key is the live port's credential: a ticket with this client's cameras.
  auto ticket = frame().Context().liveTickets.Find(key);
  ASSERT_TRUE(ticket);
  EXPECT_EQ(ticket->cameraFlags[0], 1);
  EXPECT_EQ(ticket->cameraFlags[2], 0);  // stored for the network only
  // Each hello hands out a fresh key; the old one's ticket goes.
  ASSERT_TRUE(client.Send("DA"));
  auto again = client.Read(36);
  ASSERT_TRUE(again);
  EXPECT_NE(KeyOf(*again), key);
  EXPECT_FALSE(frame().Context().liveTickets.Find(key));

  ASSERT_TRUE(client.Send("DE99"));
  EXPECT_EQ(client.Read(10 + 20), "DE99" + std::string(2, '\0') + "0020" + "00Front door|02Yard|");
  ASSERT_TRUE(client.Send("DE02"));
  EXPECT_EQ(client.Read(10 + 6), "DE02" + std::string(2, '\0') + "0006" + "02Yard");

  // A failed login logs the client out and voids its key.
  EXPECT_EQ(LogIn(client, "guest", "wrong").substr(0, 14), "FANO" + std::string(10, '\0'));
  EXPECT_FALSE(frame().Context().liveTickets.Find(KeyOf(*again)));
  ASSERT_TRUE(client.Send("DA"));
  ASSERT_TRUE(client.Send("NT12345"));
  EXPECT_EQ(client.Read(2), "ST");
}

TEST_F(MainPortTest, RefusedLoginsAreSlowedThenClosed) {
  Start();
  {
    TestClient client(port());
    EXPECT_EQ(LogIn(client, "local", "here").substr(0, 4), "FANO");  // no remote right
    EXPECT_EQ(LogIn(client, "admin", "guess").substr(0, 4), "FANO");
    // The third failure is answered after 2 x 100 ms at least, then closed.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(LogIn(client, "admin", "guess2").substr(0, 4), "FANO");
    EXPECT_GE(std::chrono::steady_clock::now() - start, 200ms);
    EXPECT_TRUE(client.ClosedWithoutData());
  }
  {
    // Two more failures from the address lock it out: even the right
    // password is then refused, and the connection closed.
    TestClient client(port());
    EXPECT_EQ(LogIn(client, "admin", "guess3").substr(0, 4), "FANO");
    EXPECT_EQ(LogIn(client, "admin", "guess4").substr(0, 4), "FANO");
    EXPECT_TRUE(client.ClosedWithoutData());
    TestClient next(port());
    EXPECT_EQ(LogIn(next, "admin", "Secret1").substr(0, 4), "FANO");
    EXPECT_TRUE(next.ClosedWithoutData());
  }
}

TEST_F(MainPortTest, TimeLimitedUserGetsOO) {
  Start();
  TestClient client(port());
  EXPECT_EQ(LogIn(client, "timed", "tick").substr(0, 4), "FAOO");
}

TEST_F(MainPortTest, ScrambledLoginUsesTheLoginKey) {
  Start();
  const uint8_t key = frame().Context().settings.GetLoginKey();
  const ScrambleKey loginKey{key, kDefaultScrambleBase};
  // The padding after a scrambled text may be left zero or scrambled too.
  for (const bool paddingScrambled : {false, true}) {
    SCOPED_TRACE(paddingScrambled);
    auto field = [&](const std::string& text, size_t width) {
      std::string padded = text;
      padded.resize(width, '\0');
      if (paddingScrambled) return ScrambleText(loginKey, padded);
      std::string scrambled = ScrambleText(loginKey, text);
      scrambled.resize(width, '\0');
      return scrambled;
    };
    const std::string request = "FA" + field("admin", 20) + field("Secret1", 17) +
                                static_cast<char>(key) + std::string(2, '\0');
    ASSERT_EQ(request.size(), 42u);
    TestClient client(port());
    ASSERT_TRUE(client.Send(request));
    EXPECT_EQ(client.Read(4), "FAOK");
  }
}

TEST_F(MainPortTest, ThirtyTwoChannelsAnswerFZAndDZ) {
  WriteConfig("[System]\nRemoteNetUse=1\nBD_CHANNEL=32\n[CAMERA1]\nUSE=1\n");
  Start();
  TestClient client(port());
  ASSERT_TRUE(client.Send(TestClient::Login("admin", "Secret1")));
  EXPECT_EQ(client.Read(66), "FZOK11111110FFFF" + std::string(50, '\0'));
  ASSERT_TRUE(client.Send("DA"));
  auto hello = client.Read(32 + 32);
  ASSERT_TRUE(hello);
  EXPECT_EQ(hello->substr(0, 2), "DZ");
  EXPECT_EQ(hello->substr(20, 8), "00000032");
  EXPECT_EQ(hello->substr(32), "1" + std::string(31, '0'));
}

TEST_F(MainPortTest, ThirtyRequestsAreQueuedPerRead) {
  Start();
  TestClient client(port());
  LogIn(client, "admin", "Secret1");
  std::string burst;
  for (int i = 0; i < 35; ++i) burst += "NT12345";
  ASSERT_TRUE(client.Send(burst));
  std::string thirty;
  for (int i = 0; i < 30; ++i) thirty += "ST";
  EXPECT_EQ(client.Read(60), thirty);
  EXPECT_FALSE(client.Read(2, 300));  // the five beyond the queue are dropped
}

}  // namespace
