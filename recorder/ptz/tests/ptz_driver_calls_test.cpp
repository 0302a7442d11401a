// CPtzDriver's calls into TiltPack, written down by a logging library:
// which stop each movement sends and what the functions call.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/win/paths.h"
#include "platform/win/tests/temp_root.h"
#include "recorder/ptz/ptz_driver.h"

namespace recorder {
namespace {

// Reads the log and then removes it, so each check sees only the calls made since the last one.
// With no file the result is empty.
std::vector<std::string> Calls() {
  std::vector<std::string> lines;
  std::ifstream in(win::RunDirectory() / "tiltpack.calls");
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::filesystem::remove(win::RunDirectory() / "tiltpack.calls");
  return lines;
}

using Lines = std::vector<std::string>;

class PtzDriverCallsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    config.use = 1;
    config.id = CPtzDriver::kTiltPackProtocol;
    // Port and address count from 0 in the record: port 2 and number 6 appear as 3 and 7 in the
    // logged opening call.
    config.port = 2;
    config.number = 6;
    config.speed = 4800;
    config.dataBits = 8;
    config.stopBits = 1;
    win::RunDirectory();  // where the library writes
    ASSERT_EQ(driver.SelectCamera(0, -1), 2);
    // Also empties the log, so the opening calls do not show up in a test's first check.
    EXPECT_EQ(Calls(), (Lines{"OpenPortAndSetting 3 14 7 4800 8 1", "SetParentHwndPT"}));
  }

  TempRoot root{"dvr-ptz-calls"};
  // The driver keeps a pointer to this record. Members are destroyed in reverse order, so the
  // record must stay declared above the driver.
  dvr::config::tagPTZ_CONFIG config;
  CPtzDriver driver{nullptr, &config, 1, DVR_PTZ_LOGGING_DIR};
};

TEST_F(PtzDriverCallsTest, StopsOfMovesAndOfTheLens) {
  struct Case {
    int code;
    Lines calls;
  };
  const Case cases[] = {
      {3, {"GeneralPT 3", "GeneralPT 13"}},
      {7, {"GeneralPT 7", "GeneralPT 13"}},
      {10, {"GeneralPT 10", "GeneralPT 14"}},
      {11, {"GeneralPT 11", "GeneralPT 14"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    driver.Move(c.code, 1, 0, 0);
    // Start 0 stops the move. The expected lines show that directions stop with code 13, but zoom
    // and focus with 14.
    driver.Move(c.code, 0, 0, 0);
    EXPECT_EQ(Calls(), c.calls);
  }
}

TEST_F(PtzDriverCallsTest, FunctionsAndSettings) {
  driver.SetAutoScan(true, 0);
  driver.SetTour(true, 0);
  driver.GoToPreset(3, 0);
  driver.SetFunction(5, true, 0);
  driver.SetFunction(6, true, 0);  // ignored
  EXPECT_EQ(Calls(), (Lines{"HW_ExtraFunctionSetting 8 0", "HW_ExtraFunctionSetting 4 0",
                            "HW_ExtraFunctionSetting 3 3", "CommandPower 1 5"}));
  driver.SetAutoScan(false, 0);  // a short move to the right ends it
  EXPECT_EQ(Calls(), (Lines{"GeneralPT 2", "GeneralPT 13"}));
  int presets[20], stops[20];
  // The two counts change places on the way: 20 presets and 19 tour stops are logged as 19 then
  // 20.
  driver.GetPresetInfo(presets, stops, 20, 19);
  // Passed on unchanged; the subtraction of 1 belongs to DomeSpeeds, not to the driver.
  driver.SpeedControl(15, 2);
  EXPECT_EQ(Calls(), (Lines{"HW_GetPresetInfo 0 19 20 0", "HW_SpeedControl 15 2"}));
  driver.ClosePort();
  EXPECT_EQ(Calls(), (Lines{"CommPortClose"}));
}

}  // namespace
}  // namespace recorder
