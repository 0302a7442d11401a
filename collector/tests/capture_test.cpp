// The capture start on the frame's thread: which links open, the status
// bits it gives, the device types in use, and a UDP device's reply through
// the whole path.

#include "collector/capture.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "collector/tests/pty_pair.h"
#include "common/shell/tests/qt_test_app.h"
#include "platform/portlink/portlink.h"
#include "platform/win/tests/temp_root.h"

using namespace collector;

namespace {

// Runs the capture start against real endpoints: pseudo-terminals stand for serial devices and
// loopback sockets for network ones. Each test fills a DeviceTable by hand, builds a CCapture over
// it and compares the status from Start with the links that could open. Where a device needs a
// protocol component or a reader control, CaptureBackends supplies it as a factory, and a factory
// left empty means there is none. The fixture creates the application before a test and ends the
// port link after it.
class CaptureTest : public ::testing::Test {
 protected:
  void SetUp() override { shell::testing::App(); }
  void TearDown() override { PTL_End(); }
  static SerialDevice Serial(int port, int type, const std::string& device) {
    SerialDevice d;
    d.portNumber = port;
    d.deviceType = type;
    d.device = device;
    return d;
  }
  static NetworkDevice Network(int record, int type, NetworkLink link) {
    NetworkDevice d;
    d.recordIndex = record;
    d.deviceType = type;
    d.link = link;
    return d;
  }
  TempRoot root_{"dvr-collector-capture"};
};

TEST_F(CaptureTest, EveryLinkOpensAndTheUdpDeviceGetsItsReplyAtItsAddress) {
  PtyPair pty;
  DeviceTable table;
  table.serial.push_back(Serial(1, 3, pty.slaveName()));
  NetworkDevice udp = Network(0, 4, NetworkLink::Udp);
  udp.reply = {'A', 'C', 'K'};
  table.network.push_back(udp);
  table.network.push_back(Network(1, 5, NetworkLink::Tcp));
  table.network.push_back(Network(2, 6, NetworkLink::Control));  // not ITDC: nothing opens
  table.network.push_back(Network(3, 8, NetworkLink::None));     // counted nowhere
  CCapture capture(table);
  EXPECT_EQ(capture.Start(), kStatusAllOpened);
  // DatabasesInUse is indexed by device type and holds the type itself, or 0 when unused. Keeping
  // the nonzero entries gives the types in rising order; 6 and 8 are absent, as their records
  // opened nothing.
  std::vector<int> inUse;
  for (size_t t = 0; t < capture.DatabasesInUse().size(); ++t)
    if (capture.DatabasesInUse()[t] != 0) inUse.push_back(capture.DatabasesInUse()[t]);
  EXPECT_EQ(inUse, (std::vector<int>{3, 4, 5}));
  // NetworkPort counts from 1, one above the record index: 1 is the UDP record 0, 2 the TCP record
  // 1, and 3 the Control record 2, which has no port.
  EXPECT_NE(capture.NetworkPort(2), 0);
  EXPECT_EQ(capture.NetworkPort(3), 0);

  const int device = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  to.sin_port = htons(uint16_t(capture.NetworkPort(1)));
  ASSERT_EQ(::sendto(device, "SALE", 4, 0, reinterpret_cast<sockaddr*>(&to), sizeof to), 4);
  char reply[16];
  ssize_t got = -1;
  // The poll has a zero timeout, so the lambda returns at once and the pumping goes on; a blocking
  // recv here would also defeat the 3000 ms limit.
  ASSERT_TRUE(shell::testing::PumpUntil(
      [&] {
        pollfd in{device, POLLIN, 0};
        if (::poll(&in, 1, 0) > 0) got = ::recv(device, reply, sizeof reply, 0);
        return got >= 0;
      },
      3000));
  // A datagram carries no terminator, so the string takes exactly the received length, which the
  // assertion above has shown not to be negative.
  EXPECT_EQ(std::string(reply, size_t(got)), "ACK");
  ::close(device);
}

TEST_F(CaptureTest, FailedLinksAndAMissingComponentShowInTheStatus) {
  // The two bits are independent. A polled device without its component gives kStatusNoLibrary
  // whether or not its terminal opens, and both bits together when it does.
  const struct {
    int type;
    // Null stands for the slave side of a fresh pseudo-terminal, which does open.
    const char* terminal;
    bool component;
    uint32_t status;
  } cases[] = {
      {3, "/dev/no-such-terminal", false, 0},
      {kPolledDeviceType, "/dev/no-such-terminal", false, kStatusNoLibrary},
      {kPolledDeviceType, nullptr, true, kStatusAllOpened},
      {kPolledDeviceType, nullptr, false, kStatusAllOpened | kStatusNoLibrary},
      {kStarDeviceType, nullptr, false, 0},  // no reader control on this system
      {kItdcDeviceType, nullptr, false, 0},
  };
  for (const auto& c : cases) {
    PtyPair pty;
    DeviceTable table;
    table.serial.push_back(Serial(1, c.type, c.terminal ? c.terminal : pty.slaveName()));
    CaptureBackends backends;
    if (c.component) backends.polled = [] {
      // Its presence is what counts here; it finds no records and has no requests to send.
      struct Quiet : IPolledProtocol {
        std::optional<PolledResult> Parse(const std::vector<uint8_t>&) override { return std::nullopt; }
        std::optional<std::vector<uint8_t>> Request(int) override { return std::nullopt; }
      };
      return std::make_unique<Quiet>();
    };
    CCapture capture(table, backends);
    EXPECT_EQ(capture.Start(), c.status) << c.type << " " << (c.terminal ? c.terminal : "pty");
    EXPECT_EQ(capture.HasPolledComponent(), c.component) << c.type;
  }
}

TEST_F(CaptureTest, AnItdcReaderOverTheNetworkOpensThroughItsControl) {
  struct Control : IReaderControl {
    // Points to the test's own list, because the capture owns the control. The list is declared
    // before the capture and so outlives it.
    std::vector<std::string>* calls;
    void SetDeviceNumber(int d) override { calls->push_back("device " + std::to_string(d)); }
    // Refusing the serial way makes the test fail if the network reader were opened through it.
    bool OpenSerial(const std::string&, int) override { return false; }
    bool OpenNetwork(const std::string& a, int p) override {
      calls->push_back(a + ":" + std::to_string(p));
      return true;
    }
    bool StartPolling(int, int) override { return true; }
    bool StopPolling() override { return true; }
    bool CloseSerial() override { return true; }
    bool CloseNetwork() override { return true; }
  };
  std::vector<std::string> calls;
  DeviceTable table;
  NetworkDevice itdc = Network(0, kItdcDeviceType, NetworkLink::Control);
  itdc.address = "10.0.0.9";
  itdc.port = 4001;
  table.network.push_back(itdc);
  CaptureBackends backends;
  backends.readers = [&](ReaderFamily, ReaderEventSink) {
    auto control = std::make_unique<Control>();
    control->calls = &calls;
    return control;
  };
  // Replaces the pauses with nothing, so they take no real time.
  backends.wait = [](int) {};
  CCapture capture(table, backends);
  EXPECT_EQ(capture.Start(), kStatusAllOpened);
  EXPECT_EQ(capture.DatabasesInUse()[kItdcDeviceType], kItdcDeviceType);
  // Only SetDeviceNumber and OpenNetwork note their calls, and the device number comes before the
  // open, which is therefore at index 1.
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[1], "10.0.0.9:4001");
}

}  // namespace
