// Swivel.so over a pseudo-terminal: the Pelco-D bytes of each command code,
// the Pelco-P frames it builds without a line, and the opens it refuses.

#include <gtest/gtest.h>

#include "platform/ptz/tests/pseudo_terminal.h"
#include "platform/ptz/ptz_bindings.h"
#include "platform/win/tests/temp_root.h"

namespace ptz::testing {
namespace {

// Each test gets a loaded library, a terminal mapped as COM3 and a closed port. The tests open the
// port themselves, because the arguments of the open are part of what they check.
class SwivelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(library.Load("Swivel.dll", {}));
    swivel = library.entries();
    ASSERT_NE(swivel.OpenComPort, nullptr);
    ASSERT_NE(swivel.GetNextCommandData, nullptr);
    ASSERT_TRUE(camera.ok());
    ASSERT_TRUE(camera.MapAs(3));
  }
  void TearDown() override { swivel.CloseComPort(); }

  // Members are built in this order and destroyed in reverse, so the temporary root exists before
  // the library and the terminal and outlives both.
  TempRoot root{"dvr-swivel"};
  SwivelLibrary library;
  SwivelEntries swivel;
  PseudoTerminal camera;
};

struct PelcoDCase {
  const char* what;
  int code, value, speed, stop;
  PelcoDFrame frame;  // valid = false: no bytes at all
};

// Camera address 5 (PT_NO 4); 8 speed levels over 0..0x3F: level 4 is 0x1F,
// level 8 is 0x3F, 0 takes the default level 4.
TEST_F(SwivelTest, EachCodeWritesItsPelcoDFrame) {
  // The parity is given in lower case here and in upper case in the next test, so both spellings
  // have to open the line.
  ASSERT_EQ(swivel.OpenComPort(3, 0, 5, 9600, 'n', 8, 1), 1);
  // Level n of the 8 goes out as n * 8 - 1: level 1 is 0x07, level 4 is 0x1F and level 8 is 0x3F,
  // and 99 is held at level 8. A diagonal joins the bits of its two directions, so up 0x08 and
  // right 0x02 give 0x0A. Preset values are 0-based in the call and 1-based on the wire, so value
  // 2 is sent as 3.
  const PelcoDCase cases[] = {
      {"up at level 4", 0, 0, 4, 0, {true, 5, 0x00, 0x08, 0x00, 0x1F}},
      {"up-right at the default", 1, 0, 0, 0, {true, 5, 0x00, 0x0A, 0x1F, 0x1F}},
      {"right at level 8", 2, 0, 8, 0, {true, 5, 0x00, 0x02, 0x3F, 0x00}},
      {"down-left at level 1", 5, 0, 1, 0, {true, 5, 0x00, 0x14, 0x07, 0x07}},
      {"level above the top", 6, 0, 99, 0, {true, 5, 0x00, 0x04, 0x3F, 0x00}},
      {"stop of a move", 0, 0, 4, 1, {true, 5, 0, 0, 0, 0}},
      {"zoom in ignores the speed", 11, 0, 5, 0, {true, 5, 0x00, 0x20, 0, 0}},
      {"zoom out", 12, 0, 0, 0, {true, 5, 0x00, 0x40, 0, 0}},
      {"focus +", 9, 0, 0, 0, {true, 5, 0x00, 0x80, 0, 0}},
      {"focus -", 10, 0, 0, 0, {true, 5, 0x01, 0x00, 0, 0}},
      {"stop zoom and focus", 14, 0, 0, 0, {true, 5, 0, 0, 0, 0}},
      {"go to preset 3 (value 2)", 19, 2, 0, 0, {true, 5, 0x00, 0x07, 0x00, 3}},
      {"save preset 3, second step", 18, 2, 0, 0, {true, 5, 0x00, 0x03, 0x00, 3}},
      {"auto-scan on calls preset 99", 8, 0, 0, 0, {true, 5, 0x00, 0x07, 0x00, 99}},
      {"auxiliary 4 on", 33, 0, 0, 0, {true, 5, 0x00, 0x09, 0x00, 4}},
      {"auxiliary 1 off", 25, 0, 0, 1, {true, 5, 0x00, 0x0B, 0x00, 1}},
      {"save preset, first step", 17, 2, 0, 0, {}},
      {"preset value out of range", 19, 255, 0, 0, {}},
      {"unknown code", 40, 0, 0, 0, {}},
  };
  for (const PelcoDCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The call reports 1 for the rows without a frame too, so only the terminal shows that nothing
    // was sent.
    EXPECT_EQ(swivel.SendCommand(c.code, c.value, c.speed, c.stop), 1);
    // Each frame is read before the next command goes out; bytes left behind would be taken for
    // the start of the following frame.
    if (c.frame.valid)
      EXPECT_EQ(DecodePelcoD(camera.Read(7)), c.frame);
    else
      EXPECT_TRUE(camera.Drain().empty());
  }
}

// The checksum byte itself, written out for one frame.
TEST_F(SwivelTest, UpFrameBytesAndChecksum) {
  // The checksum is the low byte of the sum of the five bytes after the sync byte: 0x01 + 0x00 +
  // 0x08 + 0x00 + 0x1F = 0x28. Comparing raw bytes keeps this test independent of DecodePelcoD.
  ASSERT_EQ(swivel.OpenComPort(3, 0, 1, 9600, 'N', 8, 1), 1);
  ASSERT_EQ(swivel.SendCommand(0, 0, 4, 0), 1);
  EXPECT_EQ(camera.Read(7), (std::vector<uint8_t>{0xFF, 0x01, 0x00, 0x08, 0x00, 0x1F, 0x28}));
}

TEST_F(SwivelTest, PelcoPFramesAreBuiltWithoutALine) {
  // Port -1 opens no line, yet the call succeeds and the protocol and address are kept for
  // building frames.
  ASSERT_EQ(swivel.OpenComPortEx(-1, 1, 1), 1);
  unsigned char buffer[SWIVEL_COMMAND_MAX];
  // A count of 0 or less becomes an empty vector, which decodes to an invalid frame, so stale
  // bytes in the buffer cannot pass for a result.
  auto frame = [&](int code, int value, int speed, int stop) {
    const int n = swivel.GetCommandData(code, value, speed, stop, buffer);
    return DecodePelcoP(std::vector<uint8_t>(buffer, buffer + std::max(n, 0)));
  };
  // Address 1 is 0 on the Pelco-P wire; pan speed in data 3, tilt in data 4.
  EXPECT_EQ(frame(0, 0, 4, 0), (PelcoPFrame{true, 0, 0x00, 0x08, 0x00, 0x1F}));
  EXPECT_EQ(frame(2, 0, 8, 0), (PelcoPFrame{true, 0, 0x00, 0x02, 0x3F, 0x00}));
  // The focus bits sit elsewhere than in Pelco-D: code 9 is 0x01 in data 1 here but 0x80 in
  // command 2 there, and code 10 is 0x02 here but 0x01 there.
  EXPECT_EQ(frame(9, 0, 0, 0), (PelcoPFrame{true, 0, 0x01, 0x00, 0, 0}));
  EXPECT_EQ(frame(10, 0, 0, 0), (PelcoPFrame{true, 0, 0x02, 0x00, 0, 0}));
  EXPECT_EQ(frame(19, 6, 0, 0), (PelcoPFrame{true, 0, 0x00, 0x07, 0, 7}));
  EXPECT_EQ(swivel.GetCommandData(17, 6, 0, 0, buffer), 0);
  // Without a line nothing is sent.
  EXPECT_EQ(swivel.SendCommand(0, 0, 4, 0), 0);
  EXPECT_EQ(swivel.GetSpeedLevel(0, -1), 8);
  EXPECT_EQ(swivel.GetDefaultSpeed(0, -1), 4);
  EXPECT_EQ(swivel.GetRepeatCommandCount(0, 0), 0);
}

TEST_F(SwivelTest, RefusedOpensLeaveNothingOpen) {
  struct Case {
    const char* what;
    int port, protocol, address, baud, dataBits, stopBits;
    char parity;
  };
  // Each row spoils one argument of an open that would otherwise work. The fields are not in the
  // argument order of OpenComPort: stop bits come before parity here.
  const Case cases[] = {
      {"unknown protocol", 3, 7, 1, 9600, 8, 1, 'N'},
      {"address 0", 3, 0, 0, 9600, 8, 1, 'N'},
      {"baud rate the line lacks", 3, 0, 1, 9601, 8, 1, 'N'},
      {"nine data bits", 3, 0, 1, 9600, 9, 1, 'N'},
      {"unknown parity", 3, 0, 1, 9600, 8, 1, 'X'},
      {"port without a device", 40, 0, 1, 9600, 8, 1, 'N'},
      {"port 0", 0, 0, 1, 9600, 8, 1, 'N'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(swivel.OpenComPort(c.port, c.protocol, c.address, c.baud, c.parity, c.dataBits,
                                 c.stopBits),
              0);
    // A refused open must also leave the library unable to send, not just return 0.
    EXPECT_EQ(swivel.SendCommand(0, 0, 4, 0), 0);
    EXPECT_EQ(swivel.IsUsePreset(-1), 0);
  }
  EXPECT_TRUE(camera.Drain().empty());
}

}  // namespace
}  // namespace ptz::testing
