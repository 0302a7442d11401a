// The network devices' links on loopback: a UDP device is answered at its
// own address and port, a TCP device's new connection replaces the old
// one, and a set Address keeps every other peer out.

#include "collector/device_socket.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "common/shell/tests/qt_test_app.h"

using namespace collector;
using shell::testing::PumpUntil;

namespace {

// A device's end of the link, bound to a loopback address of its own.
class Peer {
 public:
  Peer(int type, const char* address) {
    fd_ = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    ::inet_pton(AF_INET, address, &local.sin_addr);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local);
  }
  ~Peer() { ::close(fd_); }
  bool Connect(int port) {
    const sockaddr_in to = Loopback(port);
    return ::connect(fd_, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0;
  }
  void SendTo(int port, const std::string& text) {
    const sockaddr_in to = Loopback(port);
    ::sendto(fd_, text.data(), text.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
  }
  // MSG_NOSIGNAL turns a send on a closed connection into an error; otherwise SIGPIPE would end
  // the test process.
  void Send(const std::string& text) { ::send(fd_, text.data(), text.size(), MSG_NOSIGNAL); }
  // What arrives within the time; "<closed>" when the other end hung up.
  std::string Receive(int limitMs = 2000, int* fromPort = nullptr) {
    pollfd in{fd_, POLLIN, 0};
    // The socket blocks, so it is read only once poll reports it ready. An empty string means that
    // nothing came in time, which differs from "<closed>".
    if (::poll(&in, 1, limitMs) <= 0) return "";
    char bytes[256];
    sockaddr_in from{};
    socklen_t length = sizeof from;
    const ssize_t got = ::recvfrom(fd_, bytes, sizeof bytes, 0, reinterpret_cast<sockaddr*>(&from), &length);
    if (fromPort) *fromPort = ntohs(from.sin_port);
    // Zero bytes mark the end of a TCP stream. An empty datagram would look the same, so the UDP
    // tests send none.
    return got == 0 ? "<closed>" : got < 0 ? "<error>" : std::string(bytes, size_t(got));
  }

 private:
  static sockaddr_in Loopback(int port) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return to;
  }
  int fd_ = -1;
};

struct Received {
  std::vector<std::pair<size_t, std::string>> blocks;
  // The returned function points at this object, so each test declares it before the socket or
  // listener that will call it.
  NetworkReceiver receiver() {
    return [this](size_t index, const uint8_t* data, size_t size) {
      // The block is copied with its given size, so zero bytes survive and the pointer is not
      // needed after the call.
      blocks.emplace_back(index, std::string(reinterpret_cast<const char*>(data), size));
    };
  }
};

class DeviceSocketTest : public ::testing::Test {
 protected:
  // The Qt application has to exist before a test makes a socket or pumps events.
  void SetUp() override { shell::testing::App(); }
};

TEST_F(DeviceSocketTest, AUdpDeviceIsAnsweredAtItsOwnAddressAndPort) {
  Received received;
  CDeviceSocket socket;
  std::string error;
  // The 4 is the device index that comes back with each block. Port 0 lets the system choose a
  // free port, which LocalPort then tells, so tests do not collide on a fixed number.
  ASSERT_TRUE(socket.Create(4, 0, "", received.receiver(), error)) << error;
  EXPECT_FALSE(socket.Reply(reinterpret_cast<const uint8_t*>("ACK"), 3)) << "nobody sent yet";
  Peer device(SOCK_DGRAM, "127.0.0.1");
  device.SendTo(socket.LocalPort(), "SALE 4.20");
  ASSERT_TRUE(PumpUntil([&] { return !received.blocks.empty(); }, 2000));
  EXPECT_EQ(received.blocks[0], (std::pair<size_t, std::string>{4, "SALE 4.20"}));
  ASSERT_TRUE(socket.Reply(reinterpret_cast<const uint8_t*>("ACK"), 3));
  int from = 0;
  EXPECT_EQ(device.Receive(2000, &from), "ACK");
  // The answer leaves from the port the device sent to, so a device that checks the sender accepts
  // it.
  EXPECT_EQ(from, socket.LocalPort());
}

TEST_F(DeviceSocketTest, AUdpDeviceWithAnAddressTakesOnlyThatPeer) {
  Received received;
  CDeviceSocket socket;
  std::string error;
  // A host name is refused, and the same socket object can still be created with a numeric address
  // afterwards.
  EXPECT_FALSE(socket.Create(0, 0, "device.example", received.receiver(), error));
  ASSERT_TRUE(socket.Create(0, 0, "127.0.0.2", received.receiver(), error)) << error;
  Peer stranger(SOCK_DGRAM, "127.0.0.1"), device(SOCK_DGRAM, "127.0.0.2");
  // The stranger sends first, so without the address check its text would be the first block.
  stranger.SendTo(socket.LocalPort(), "forged");
  device.SendTo(socket.LocalPort(), "real");
  ASSERT_TRUE(PumpUntil([&] { return !received.blocks.empty(); }, 2000));
  // The condition never holds, so this runs events for the full 100 ms and gives an unwanted
  // second block time to appear.
  PumpUntil([] { return false; }, 100);
  ASSERT_EQ(received.blocks.size(), 1u);
  EXPECT_EQ(received.blocks[0].second, "real");
  ASSERT_TRUE(socket.Reply(reinterpret_cast<const uint8_t*>("OK"), 2));
  EXPECT_EQ(device.Receive(), "OK");
  // The reply goes to the accepted peer alone; the dropped datagram did not change where replies
  // are sent.
  EXPECT_EQ(stranger.Receive(100), "");
}

TEST_F(DeviceSocketTest, ASecondTcpConnectionReplacesTheFirst) {
  Received received;
  CDeviceListener listener;
  std::string error;
  ASSERT_TRUE(listener.Create(2, 0, "", received.receiver(), error)) << error;
  Peer first(SOCK_STREAM, "127.0.0.1"), second(SOCK_STREAM, "127.0.0.1");
  ASSERT_TRUE(first.Connect(listener.LocalPort()));
  first.Send("one");
  // The first connection must be in use before the second one arrives, or nothing would be
  // replaced.
  ASSERT_TRUE(PumpUntil([&] { return received.blocks.size() == 1; }, 2000));
  ASSERT_TRUE(second.Connect(listener.LocalPort()));
  // The close happens inside the event loop, so each look waits only 10 ms and then lets events
  // run again.
  ASSERT_TRUE(PumpUntil([&] { return first.Receive(10) == "<closed>"; }, 2000));
  second.Send("two");
  ASSERT_TRUE(PumpUntil([&] { return received.blocks.size() == 2; }, 2000));
  EXPECT_EQ(received.blocks[1], (std::pair<size_t, std::string>{2, "two"}));
  ASSERT_TRUE(listener.Reply(reinterpret_cast<const uint8_t*>("ACK"), 3));
  EXPECT_EQ(second.Receive(), "ACK");
}

TEST_F(DeviceSocketTest, ATcpDeviceWithAnAddressRefusesOtherPeersAndKeepsItsConnection) {
  Received received;
  CDeviceListener listener;
  std::string error;
  ASSERT_TRUE(listener.Create(0, 0, "127.0.0.2", received.receiver(), error)) << error;
  Peer device(SOCK_STREAM, "127.0.0.2"), stranger(SOCK_STREAM, "127.0.0.1");
  ASSERT_TRUE(device.Connect(listener.LocalPort()));
  // Waits until the device's connection is in place, so that the stranger meets a listener that
  // already has one.
  ASSERT_TRUE(PumpUntil([&] { return listener.Connected(); }, 2000));
  ASSERT_TRUE(stranger.Connect(listener.LocalPort()));  // the kernel accepts it first
  stranger.Send("forged");
  EXPECT_TRUE(PumpUntil([&] { return stranger.Receive(10) == "<closed>"; }, 2000));
  device.Send("real");
  ASSERT_TRUE(PumpUntil([&] { return !received.blocks.empty(); }, 2000));
  // One block proves both halves: the stranger's bytes were not delivered, and the device's
  // connection still works after the refusal.
  ASSERT_EQ(received.blocks.size(), 1u);
  EXPECT_EQ(received.blocks[0].second, "real");
}

TEST_F(DeviceSocketTest, AHungUpTcpDeviceLeavesNoConnection) {
  Received received;
  CDeviceListener listener;
  std::string error;
  ASSERT_TRUE(listener.Create(0, 0, "", received.receiver(), error)) << error;
  {
    // The inner scope ends the peer's life, and its destructor hangs up.
    Peer device(SOCK_STREAM, "127.0.0.1");
    ASSERT_TRUE(device.Connect(listener.LocalPort()));
    ASSERT_TRUE(PumpUntil([&] { return listener.Connected(); }, 2000));
  }
  // The hang-up is noticed only while events run, so the state is pumped for rather than read at
  // once.
  EXPECT_TRUE(PumpUntil([&] { return !listener.Connected(); }, 2000));
  EXPECT_FALSE(listener.Reply(reinterpret_cast<const uint8_t*>("x"), 1));
}

}  // namespace
