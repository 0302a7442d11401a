// CPtzDriver over the real protocol libraries and pseudo-terminals: which
// bytes reach which camera's line, the port changes between cameras, the
// speeds, TiltPack for protocol 14, and the byte-returning forms.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/ptz/swivel_abi.h"
#include "platform/ptz/tests/pseudo_terminal.h"
#include "platform/win/tests/temp_root.h"
#include "recorder/ptz/ptz_driver.h"

namespace recorder {
namespace {

using dvr::config::tagPTZ_CONFIG;
using ptz::testing::DecodePelcoD;
using ptz::testing::PelcoDFrame;
using ptz::testing::PseudoTerminal;

// Port and address count from 0, as in the stored records: port 0 is the line mapped as 1, and
// address 0 appears in the frames as 1.
tagPTZ_CONFIG Camera(int port, int address, int protocol, const char* name) {
  tagPTZ_CONFIG c;
  c.use = 1;
  std::strncpy(c.name, name, sizeof c.name - 1);
  c.number = address;
  c.parity = 'n';
  c.port = port;
  c.id = protocol;
  c.speed = 9600;
  c.dataBits = 8;
  c.stopBits = 1;
  return c;
}

// In Pelco-D a frame with both command bytes and both data bytes zero stops the camera, so only
// the address differs.
constexpr PelcoDFrame kStop(int address) { return {true, address, 0, 0, 0, 0}; }

class PtzDriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < 2; ++i) {
      ASSERT_TRUE(lines[i].ok());
      // Line i takes port number i + 1, which is where a record with port i leads.
      ASSERT_TRUE(lines[i].MapAs(i + 1));
    }
    configs[0] = Camera(0, 0, 0, "PELCO-D");
    configs[1] = Camera(1, 3, 0, "PELCO-D");
    configs[2] = Camera(0, 1, CPtzDriver::kTiltPackProtocol, "DOME");
    configs[3] = Camera(1, 0, 0, "OFF");
    configs[3].use = 0;
    // Port 5 has no mapped terminal, which gives the tests a port that fails to open.
    configs[4] = Camera(5, 0, 0, "NO LINE");
  }

  // Reads exactly one frame, since a Pelco-D command is 7 bytes long. Bytes beyond it stay for the
  // next read or for Drain.
  PelcoDFrame Frame(int line) { return DecodePelcoD(lines[line].Read(7)); }

  TempRoot root{"dvr-ptz-driver"};
  // Declared before the driver, so the driver is destroyed first, while its lines still exist.
  PseudoTerminal lines[2]{PseudoTerminal(false), PseudoTerminal(false)};
  tagPTZ_CONFIG configs[5];
  CPtzDriver driver{nullptr, configs, 5};
};

TEST_F(PtzDriverTest, TwoCamerasOnTwoPortsTakeTurnsOnTheirOwnLines) {
  // No SelectCamera comes first: the move itself opens the camera's port.
  EXPECT_EQ(driver.Move(0, 1, 0, 0), 1);  // up at the default level 4
  EXPECT_EQ(Frame(0), (PelcoDFrame{true, 1, 0, 0x08, 0, 0x1F}));
  EXPECT_TRUE(lines[0].SlaveOpen());
  EXPECT_EQ(driver.Move(0, 0, 0, 0), 1);
  EXPECT_EQ(Frame(0), kStop(1));

  EXPECT_EQ(driver.Move(4, 1, 8, 1), 1);  // camera 2: down at level 8, address 4
  EXPECT_EQ(Frame(1), (PelcoDFrame{true, 4, 0, 0x10, 0, 0x3F}));
  // Moving the second camera closed the first one's port, as only one is open at a time.
  EXPECT_FALSE(lines[0].SlaveOpen());
  EXPECT_EQ(driver.openCamera(), 1);

  // Presets count from 0 here and from 1 on the line, so preset 2 is sent as 3. The call also
  // switches back to the first camera's port.
  EXPECT_EQ(driver.GoToPreset(2, 0), 1);
  EXPECT_EQ(Frame(0), (PelcoDFrame{true, 1, 0, 0x07, 0, 3}));
  EXPECT_TRUE(lines[0].SlaveOpen());
  EXPECT_FALSE(lines[1].SlaveOpen());

  EXPECT_EQ(driver.SavePreset(5, 1), 1);  // 17 gives no bytes, 18 stores preset 6
  EXPECT_EQ(Frame(1), (PelcoDFrame{true, 4, 0, 0x03, 0, 6}));
  EXPECT_FALSE(lines[0].SlaveOpen());
  // Empty lines at the end show that changing ports sent no frames beyond those checked above.
  EXPECT_TRUE(lines[1].Drain().empty());
  EXPECT_TRUE(lines[0].Drain().empty());
}

TEST_F(PtzDriverTest, SpeedsOfMovesAndOfTheLens) {
  ASSERT_EQ(driver.SelectCamera(0, -1), 1);
  EXPECT_EQ(driver.speed(), 4);            // the protocol's default
  EXPECT_EQ(driver.Move(11, 1, 5, 0), 1);  // zoom sends speed 0 and keeps 4
  EXPECT_EQ(Frame(0), (PelcoDFrame{true, 1, 0, 0x20, 0, 0}));
  EXPECT_EQ(driver.speed(), 4);
  EXPECT_EQ(driver.Move(2, 1, 8, 0), 1);   // a move's speed becomes the current one
  EXPECT_EQ(Frame(0), (PelcoDFrame{true, 1, 0, 0x02, 0x3F, 0}));
  // Speed 0 takes the current speed, left at 8 by the move before, hence 0x3F again.
  EXPECT_EQ(driver.Move(6, 1, 0, 0), 1);
  EXPECT_EQ(Frame(0), (PelcoDFrame{true, 1, 0, 0x04, 0x3F, 0}));
  driver.SetSpeed(-3);
  EXPECT_EQ(driver.speed(), 0);
}

TEST_F(PtzDriverTest, SelectionResults) {
  EXPECT_EQ(driver.SelectCamera(3, -1), 0);   // PT_USE 0
  EXPECT_EQ(driver.Move(0, 1, 0, 3), 0);
  EXPECT_EQ(driver.SelectCamera(4, -1), -2);  // COM6 has no device
  // A failed opening leaves no camera open, not the previous one.
  EXPECT_EQ(driver.openCamera(), -1);
  EXPECT_EQ(driver.SelectCamera(7, -1), -1);  // no record
  EXPECT_EQ(driver.SelectCamera(0, -1), 1);
  EXPECT_EQ(driver.GetProtocolName(), "PELCO-D");
  EXPECT_EQ(driver.SelectCamera(0, -1), 1);   // already open: the line stays
  // Same line as camera 0 but protocol 14, so the result changes from 1 to 2.
  EXPECT_EQ(driver.SelectCamera(2, -1), 2);
  EXPECT_EQ(driver.kind(), CPtzDriver::kTiltPack);
  CPtzDriver none(nullptr, nullptr, 0);
  EXPECT_EQ(none.SelectCamera(0, -1), -1);
  EXPECT_TRUE(lines[0].Drain().empty());
}

TEST_F(PtzDriverTest, Protocol14GoesToTiltPack) {
  ASSERT_EQ(driver.SelectCamera(2, -1), 2);
  // Must come before the move: the move passes speed 0 and its frame shows the speed set here.
  EXPECT_EQ(driver.SpeedControl(3, 3), 1);
  EXPECT_EQ(driver.Move(3, 1, 0, 2), 1);  // down-right at speed 3: 0x0F
  // 0x12 joins the bits for down (0x10) and right (0x02), and both data bytes carry a speed.
  EXPECT_EQ(Frame(0), (PelcoDFrame{true, 2, 0, 0x12, 0x0F, 0x0F}));
  EXPECT_EQ(driver.Move(3, 0, 0, 2), 1);
  EXPECT_EQ(Frame(0), kStop(2));
  EXPECT_EQ(driver.GoToPreset(4, 2), 1);
  EXPECT_EQ(Frame(0), (PelcoDFrame{true, 2, 0, 0x07, 0, 5}));
  // Function numbers already count from 1 and are sent as they are, unlike presets: function 2
  // gives data 2.
  EXPECT_EQ(driver.SetFunction(2, true, 2), 1);
  EXPECT_EQ(Frame(0), (PelcoDFrame{true, 2, 0, 0x09, 0, 2}));
  EXPECT_TRUE(driver.functionOn(2));
  // Preset saving and the queries are Swivel's only.
  EXPECT_EQ(driver.SavePreset(4, 2), 0);
  EXPECT_EQ(driver.UsesPreset(), 0);
  EXPECT_EQ(driver.UsesTour(), 0);
  EXPECT_EQ(driver.SpeedLevels(), 0);
  EXPECT_EQ(driver.OptCommand(0), 0);
  EXPECT_TRUE(lines[0].Drain().empty());
  // And the set-up calls TiltPack's only.
  ASSERT_EQ(driver.SelectCamera(0, -1), 1);
  EXPECT_EQ(driver.SpeedControl(3, 3), 0);
  EXPECT_EQ(driver.UsesPreset(), 1);
  EXPECT_EQ(driver.SpeedLevels(), 8);
}

TEST_F(PtzDriverTest, ThroughNetworkCamerasOnlyGiveBytes) {
  ASSERT_EQ(driver.SelectCamera(3, 0), 1);  // PT_USE set, no line of its own
  // The driver writes to the caller's own record: this camera was set up with PT_USE 0.
  EXPECT_EQ(configs[3].use, 1);
  uint8_t first[SWIVEL_COMMAND_MAX] = {}, second[SWIVEL_COMMAND_MAX] = {};
  const int n = driver.GetMoveData(0, 0, 1, 4, 3, first);
  EXPECT_EQ(DecodePelcoD(std::vector<uint8_t>(first, first + n)),
            (PelcoDFrame{true, 1, 0, 0x08, 0, 0x1F}));
  // Starting at -1 lets the check for 0 prove that the driver wrote the count.
  int count = -1, extra = -1;
  EXPECT_EQ(driver.GetRepeatData(0, 0, 1, 4, &count, &extra, 3, first), 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(driver.SavePreset(1, 3, first, second), 7);  // only the second step has bytes
  EXPECT_EQ(DecodePelcoD(std::vector<uint8_t>(second, second + 7)),
            (PelcoDFrame{true, 1, 0, 0x03, 0, 2}));
  // Ending a tour fills both buffers with 7 bytes each, and the result is their sum, 14.
  EXPECT_EQ(driver.SetTour(false, 3, first, second), 14);
  EXPECT_EQ(DecodePelcoD(std::vector<uint8_t>(first, first + 7)), kStop(1));
  EXPECT_EQ(driver.Move(0, 1, 0, 3), 0);  // nothing to send it on
  // The record names port 1, which is this line, yet neither the selection nor the move put
  // anything on it.
  EXPECT_TRUE(lines[1].Drain().empty());
}

}  // namespace
}  // namespace recorder
