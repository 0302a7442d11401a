// The relay server's client against a stand-in server on loopback, and the
// notice sender's look-up of its target there.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <cstring>
#include <string>
#include <thread>

#include "platform/win/paths.h"
#include "platform/win/tests/temp_root.h"
#include "remotegate/event_registry.h"
#include "remotegate/notice_sender.h"
#include "remotegate/relay_client.h"
#include "remotegate/tests/server_fixture.h"
#include "remotegate/tests/udp_receiver.h"

using namespace rgate;
using rgate::testing::UdpReceiver;

namespace {

// Accepts one connection, keeps what it got and answers `answer` (nothing
// when it is empty).
class FakeRelay {
 public:
  // The port stays 0 from the zeroed address, so the system picks a free one and getsockname()
  // tells which. The socket listens before the constructor returns, so a client may connect at
  // once, even before the thread reaches accept().
  explicit FakeRelay(std::string answer) : answer_(std::move(answer)) {
    listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    ::inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
    ::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(listen_, 4);
    socklen_t len = sizeof a;
    ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  // shutdown() wakes a Serve() that still waits for a connection, so the join need not last the
  // full 5 s. The descriptor is closed only after the join, as the thread uses it until then.
  ~FakeRelay() {
    ::shutdown(listen_, SHUT_RDWR);
    thread_.join();
    ::close(listen_);
  }
  int port() const { return port_; }
  // The join waits until Serve() is done, so received_ needs no lock. An idle thread takes the
  // finished one's place because the destructor joins whatever is there, and joining a thread that
  // is not joinable throws.
  std::string Received() {
    thread_.join();
    thread_ = std::thread([] {});
    return received_;
  }

 private:
  // Without an answer it gathers bytes until 300 ms pass in silence or the peer closes, so a
  // message in several pieces arrives whole; with one, it replies after the first read. If no
  // connection comes within 5 s it ends with nothing received.
  void Serve() {
    pollfd p{listen_, POLLIN, 0};
    if (::poll(&p, 1, 5000) <= 0) return;
    const int fd = ::accept(listen_, nullptr, nullptr);
    if (fd < 0) return;
    char buffer[512];
    pollfd q{fd, POLLIN, 0};
    while (::poll(&q, 1, 300) > 0) {
      const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      received_.append(buffer, static_cast<size_t>(n));
      if (!answer_.empty()) {
        ::send(fd, answer_.data(), answer_.size(), MSG_NOSIGNAL);
        break;
      }
    }
    ::close(fd);
  }

  std::string answer_;
  int listen_ = -1;
  int port_ = 0;
  std::string received_;
  std::thread thread_;
};

// "QB", 14 bytes, m, then 11 bytes and the address.
std::string Answer(const std::string& address, int m, size_t extra = 0) {
  char digits[8];
  std::snprintf(digits, sizeof digits, "%04d", m);
  return "QB" + std::string(14, '.') + digits + std::string(11, '-') + address +
         std::string(extra, 'x');
}

TEST(RelayClient, QueryAnswers) {
  struct Case {
    const char* name;
    std::string answer;
    int result;
    std::string address;
  };
  // Success gives the address's length, here 20 - 11 = 9, and "QX" gives 0. In the third case m =
  // 5 agrees with the five bytes that follow, so m itself is what is out of range.
  const Case cases[] = {
      {"no such code", "QX", 0, ""},
      {"an address", Answer("127.0.0.9", 20), 9, "127.0.0.9"},
      {"m below 11", "QB" + std::string(14, '.') + "0005" + "abcde", CRelayClient::kFailed, ""},
      {"longer than announced", Answer("127.0.0.9", 20, 10), CRelayClient::kFailed, ""},
      {"another code", "QZ" + Answer("127.0.0.9", 20).substr(2), CRelayClient::kFailed, ""},
      {"too short", "QB1234", CRelayClient::kFailed, ""},
  };
  for (const Case& c : cases) {
    FakeRelay relay(c.answer);
    // An old value must not survive: every case but the one with an address expects it emptied.
    std::string address = "stale";
    EXPECT_EQ(CRelayClient().QueryAddress("127.0.0.1", relay.port(), "CODE7", '1', address, 3000),
              c.result)
        << c.name;
    EXPECT_EQ(address, c.address) << c.name;
    EXPECT_EQ(relay.Received(), std::string("QBCODE7") + std::string(5, '\0') + "1") << c.name;
  }
}

TEST(RelayClient, RegistrationCarriesAddressBarAndSiteName) {
  TempRoot root;  // the refusal is written to the server's log
  EXPECT_EQ(CRelayClient::BuildRegistration("AB12", '0', "20261219", "123456", "10.1.2.3|DVR"),
            "RBAB12" + std::string(6, '\0') + "020261219123456" + "0012" + "10.1.2.3|DVR");
  FakeRelay relay("");
  ASSERT_TRUE(CRelayClient().RegisterAddress("127.0.0.1", relay.port(), "AB12", '0', "Gate"));
  const std::string got = relay.Received();
  // The text starts at 31: code 2, zero-padded field 10, bar 1, date 8, time 6, length 4. Bytes 13
  // to 26 are not compared, as the call above passes no date or time.
  ASSERT_GT(got.size(), 31u);
  EXPECT_EQ(got.substr(0, 13), "RBAB12" + std::string(6, '\0') + "0");
  const std::string text = got.substr(31);
  // Adding 10000 and dropping the first digit pads to four: 12 gives "10012", then "0012".
  EXPECT_EQ(got.substr(27, 4), std::to_string(10000 + text.size()).substr(1));
  EXPECT_EQ(text, CRelayClient::GetLocalAddressText() + "|Gate");
  // A code longer than its field is not sent.
  EXPECT_FALSE(CRelayClient().RegisterAddress("127.0.0.1", relay.port(), "ABCDEFGHIJK", '0', "x"));
}

// The frame's registration timer: its first "RB" about a second after the
// start, with the settings' code, bar and site name.
class FrameRegistration : public rgate::testing::ServerTest {};

TEST_F(FrameRegistration, TheTimerRegistersAtTheRelayServer) {
  FakeRelay relay("");
  WriteConfig(rgate::testing::BasicConfig("ServerUse=1\nServerIP=127.0.0.1\nNETPORT6=" +
                                          std::to_string(relay.port()) +
                                          "\nMainCode=AB12\nDVR_NAME=Depot\n"));
  WriteStandardUsers();
  StartServer();
  std::atomic<bool> got = false;
  std::string received;
  // Received() blocks in a join while the test's own thread has to keep pumping, so the wait gets
  // a thread of its own. `received` is written before `got` is set and read only after the join.
  std::thread wait([&] {
    received = relay.Received();
    got = true;
  });
  // Eight seconds outlast the relay's 5 s wait for a connection, so a registration that never
  // comes ends in a failed check, not a hang.
  EXPECT_TRUE(rgate::testing::PumpUntil([&] { return got.load(); }, std::chrono::seconds(8)));
  wait.join();
  ASSERT_GT(received.size(), 31u);
  EXPECT_EQ(received.substr(0, 6), "RBAB12");
  EXPECT_EQ(received.substr(received.size() - 6), "|Depot");
}

TEST(NoticeSenderTarget, NoticesGoOnAfterAFailedCheck) {
  UdpReceiver udp("127.0.0.1", 0);
  ASSERT_TRUE(udp.bound());
  CEventRegistry registry;
  NoticeTiming timing;
  timing.checkPeriod = std::chrono::milliseconds(0);  // a check for every notice
  CNoticeSender sender(registry, {}, timing);
  NotifySettings settings;
  settings.enabled = true;
  settings.port = udp.port();
  std::atomic<int> checks = 0;
  sender.Start(settings, [&](std::string& target) {
    // The target is filled in on the failing look-up too, so the return value alone must hold the
    // notice back.
    target = "127.0.0.1";
    return ++checks > 1;  // the first look-up fails
  });
  dvr::records::tagEVENT_NOTICE notice;
  notice.cameraMask = 1;
  ASSERT_TRUE(sender.QueueNotice(notice));
  notice.cameraMask = 2;
  ASSERT_TRUE(sender.QueueNotice(notice));
  const auto d = udp.Read();
  ASSERT_TRUE(d);
  ASSERT_EQ(d->size(), 44u + 1);
  uint32_t source;
  std::memcpy(&source, d->data() + 8, 4);
  EXPECT_EQ(source, 2u);  // the first notice went with its failed check
  sender.Stop();
}

}  // namespace

namespace {

TEST(NoticeSenderTarget, DialUpAddresses) {
  TempRoot root;  // the server log
  UdpReceiver two("127.0.0.2", 0);
  // Both receivers share one port on different loopback addresses: settings.port fits either, and
  // the receiver that gets the datagram shows which address was chosen.
  UdpReceiver three("127.0.0.3", two.port());
  ASSERT_TRUE(two.bound() && three.bound());
  struct Case {
    const char* name;
    std::string a1, a4;
    bool answer;
    UdpReceiver* target;  // none: no datagram
    bool dialled;
  };
  const Case cases[] = {
      {"the link is up", "10.255.255.1", "127.0.0.1", false, &three, false},
      {"the peer answers the ping", "127.0.0.1", "10.255.255.4", false, &two, false},
      {"a dial that connects", "10.255.255.1", "10.255.255.4", true, &three, true},
      {"a dial that fails", "10.255.255.1", "10.255.255.4", false, nullptr, true},
  };
  const auto log = win::ToNativePath("c:\\rgatelog.txt");
  for (const Case& c : cases) {
    // The log is searched for the dial line below, so one left by an earlier case would count for
    // this one.
    std::filesystem::remove(log);
    CEventRegistry registry;
    CNoticeSender sender(registry, {});
    NotifySettings settings;
    settings.enabled = true;
    settings.method = kNotifyDialUp;
    settings.address = "5551234";
    settings.port = two.port();
    settings.dialAddresses[0] = c.a1;
    settings.dialAddresses[1] = "127.0.0.2";
    settings.dialAddresses[2] = "127.0.0.3";
    settings.dialAddresses[3] = c.a4;
    settings.dialUser = "remote";
    settings.dialPassword = "s3cret-pw";
    settings.dialDevice = "simulated";
    settings.dialAnswer = c.answer;
    sender.Start(settings);
    ASSERT_TRUE(sender.QueueNotice(dvr::records::tagEVENT_NOTICE{}));
    if (c.target) {
      EXPECT_TRUE(c.target->Read(3000)) << c.name;
    } else {
      // The first read's 1500 ms cover both sockets: a datagram for `three` waits in its buffer
      // meanwhile, so 10 ms are enough there.
      EXPECT_FALSE(two.Read(1500) || three.Read(10)) << c.name;
    }
    sender.Stop();
    std::ifstream in(log);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.find("dial \"kvx service\" number=5551234 user=remote") != std::string::npos,
              c.dialled)
        << c.name << ": " << text;
    EXPECT_EQ(text.find("s3cret"), std::string::npos) << c.name;
    EXPECT_FALSE(two.Read(0) || three.Read(0)) << c.name << ": one datagram only";
  }
}

}  // namespace
