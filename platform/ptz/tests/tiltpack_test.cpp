// TiltPack.so over a pseudo-terminal: moves at the set speeds, the two
// stops, and the preset, tour and scan tables it keeps per dome.

#include <gtest/gtest.h>

#include "platform/ptz/tests/pseudo_terminal.h"
#include "platform/ptz/ptz_bindings.h"
#include "platform/win/tests/temp_root.h"

namespace ptz::testing {
namespace {

// Every test starts with the line open on COM1 for the dome at address 2, protocol 14, and with
// both speeds at their maximum.
class TiltPackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(library.Load("TiltPack.dll", {}));
    tilt = library.entries();
    ASSERT_NE(tilt.OpenPortAndSetting, nullptr);
    ASSERT_NE(tilt.HW_SpeedControl, nullptr);
    ASSERT_TRUE(dome.ok());
    ASSERT_TRUE(dome.MapAs(1));
    ASSERT_EQ(tilt.OpenPortAndSetting(1, 14, 2, 4800, 'N', 8, 1), 1);
    // The speeds belong to the library's shared state and opening a port does not reset them, so
    // they are set here rather than taken from whatever ran before.
    tilt.HW_SpeedControl(TILTPACK_SPEED_MAX, TILTPACK_SPEED_MAX);
  }
  void TearDown() override { tilt.CommPortClose(); }

  TempRoot root{"dvr-tiltpack"};
  TiltPackLibrary library;
  TiltPackEntries tilt;
  PseudoTerminal dome;
};

TEST_F(TiltPackTest, OnlyProtocol14Opens) {
  // The open closes the current line before it looks at the protocol, so the line from SetUp is
  // gone and the move after it returns 0.
  EXPECT_EQ(tilt.OpenPortAndSetting(1, 0, 2, 4800, 'N', 8, 1), 0);
  EXPECT_EQ(tilt.GeneralPT(0), 0);
  EXPECT_TRUE(dome.Drain().empty());
}

TEST_F(TiltPackTest, MovesRunAtTheSpeedsSetAndStop) {
  EXPECT_EQ(tilt.GeneralPT(0), 1);  // up, fastest: 0x3F
  EXPECT_EQ(DecodePelcoD(dome.Read(7)), (PelcoDFrame{true, 2, 0, 0x08, 0, 0x3F}));
  // Speed s goes out as (s + 1) * 4 - 1, so 3 gives 15, which is 0x0F. Code 3 moves down and
  // right, hence 0x10 + 0x02 = 0x12 and the same speed on both axes.
  tilt.HW_SpeedControl(3, 0);  // speed 3 of 0..15: 0x0F
  EXPECT_EQ(tilt.GeneralPT(3), 1);
  EXPECT_EQ(DecodePelcoD(dome.Read(7)), (PelcoDFrame{true, 2, 0, 0x12, 0x0F, 0x0F}));
  // -4 is raised to 0, and (0 + 1) * 4 - 1 is 0x03. The second argument does not enter into a pan
  // or tilt move.
  tilt.HW_SpeedControl(-4, 99);  // clamped: 0 gives 0x03
  EXPECT_EQ(tilt.GeneralPT(6), 1);
  EXPECT_EQ(DecodePelcoD(dome.Read(7)), (PelcoDFrame{true, 2, 0, 0x04, 0x03, 0}));
  for (int stop : {13, 14}) {
    EXPECT_EQ(tilt.GeneralPT(stop), 1);
    EXPECT_EQ(DecodePelcoD(dome.Read(7)), (PelcoDFrame{true, 2, 0, 0, 0, 0}));
  }
  // The address applies to this call only; the dome chosen at the open stays 2.
  EXPECT_EQ(tilt.GeneralPTEx(9, 11), 1);  // zoom in on another dome of the line
  EXPECT_EQ(DecodePelcoD(dome.Read(7)), (PelcoDFrame{true, 9, 0, 0x20, 0, 0}));
}

TEST_F(TiltPackTest, PresetsAndTourStopsAreKeptPerDome) {
  EXPECT_EQ(tilt.HW_ExtraFunctionSetting(TILTPACK_STORE_PRESET, 4), 1);
  EXPECT_EQ(DecodePelcoD(dome.Read(7)), (PelcoDFrame{true, 2, 0, 0x03, 0, 5}));
  EXPECT_EQ(tilt.HW_ExtraFunctionSetting(TILTPACK_STORE_PRESET, 7), 1);
  EXPECT_EQ(tilt.HW_ExtraFunctionSetting(TILTPACK_CLEAR_PRESET, 7), 1);
  // Takes the two 7-byte frames of storing and clearing preset 7 off the line, so the next read
  // starts at the go-to frame.
  dome.Read(14);
  EXPECT_EQ(tilt.HW_ExtraFunctionSetting(TILTPACK_GOTO_PRESET, 4), 1);
  EXPECT_EQ(DecodePelcoD(dome.Read(7)), (PelcoDFrame{true, 2, 0, 0x07, 0, 5}));
  // Presets run from 0 to TILTPACK_PRESETS - 1, so this first value beyond them is refused and
  // sends nothing.
  EXPECT_EQ(tilt.HW_ExtraFunctionSetting(TILTPACK_STORE_PRESET, TILTPACK_PRESETS), 0);
  // The entries not listed are 0, so stops 1 and 3 alone are set.
  const int stops[TILTPACK_PRESETS] = {0, 1, 0, 1};
  EXPECT_EQ(tilt.HW_TourDataWrite(stops, TILTPACK_PRESETS), 1);

  int presets[TILTPACK_PRESETS] = {}, tour[TILTPACK_PRESETS] = {};
  // The tour array comes before the preset array in the arguments.
  EXPECT_EQ(tilt.HW_GetPresetInfo(0, tour, presets, TILTPACK_PRESETS, TILTPACK_PRESETS, 0), 1);
  for (int i = 0; i < TILTPACK_PRESETS; ++i) {
    EXPECT_EQ(presets[i], i == 4 ? 1 : 0) << i;
    EXPECT_EQ(tour[i], i == 1 || i == 3 ? 1 : 0) << i;
  }
  // Another dome on the port has tables of its own; the first keeps its own.
  ASSERT_EQ(tilt.OpenPortAndSetting(1, 14, 3, 4800, 'N', 8, 1), 1);
  EXPECT_EQ(tilt.HW_GetPresetInfo(0, tour, presets, TILTPACK_PRESETS, TILTPACK_PRESETS, 0), 1);
  EXPECT_EQ(presets[4], 0);
  // Going back to address 2 finds preset 4 still stored, since opening a port never clears the
  // tables.
  ASSERT_EQ(tilt.OpenPortAndSetting(1, 14, 2, 4800, 'N', 8, 1), 1);
  EXPECT_EQ(tilt.HW_GetPresetInfo(0, tour, presets, TILTPACK_PRESETS, TILTPACK_PRESETS, 0), 1);
  EXPECT_EQ(presets[4], 1);

  int left = 0, right = 0;
  tilt.HW_ScanSetLeftRightValue(0, 120, 300, 3);
  tilt.HW_ScanGetLeftRightValue(&left, &right);
  EXPECT_EQ(left, 120);
  EXPECT_EQ(right, 300);
}

TEST_F(TiltPackTest, FunctionsCallTheDomePresets) {
  struct Case {
    int function;
    int preset;
  };
  // These functions have no command of their own: each sends go-to-preset (0x07) with a fixed
  // preset number, and the value argument is ignored.
  for (const Case& c : {Case{TILTPACK_AUTOSCAN, 99}, Case{TILTPACK_TOUR, 98},
                        Case{TILTPACK_CAMERA_MENU, 95}}) {
    EXPECT_EQ(tilt.HW_ExtraFunctionSetting(c.function, 0), 1);
    EXPECT_EQ(DecodePelcoD(dome.Read(7)), (PelcoDFrame{true, 2, 0, 0x07, 0, c.preset}));
  }
  EXPECT_EQ(tilt.CommandPower(1, 2), 1);
  EXPECT_EQ(DecodePelcoD(dome.Read(7)), (PelcoDFrame{true, 2, 0, 0x09, 0, 2}));
  // Outputs run from 1 to 5, so 6 is refused before a frame is built.
  EXPECT_EQ(tilt.CommandPower(0, 6), 0);
  EXPECT_TRUE(dome.Drain().empty());
}

}  // namespace
}  // namespace ptz::testing
