// The hidden frame's setup command: the device setup program of the
// program folder, when it is there.

#include "collector/collector_frame.h"

#include <gtest/gtest.h>

#include <fstream>

#include "common/shell/tests/qt_test_app.h"
#include "platform/win/tests/child_process.h"
#include "platform/win/tests/temp_root.h"

using namespace collector;

// Creates the frame over a temporary program folder and checks that the setup command fails while
// the folder has no wizard and starts it once a runnable one is there.
TEST(CollectorFrame, SetupStartsTheWizardOfTheProgramFolderWhenItIsThere) {
  shell::testing::App();
  TempRoot root{"dvr-collector-frame"};
  const std::filesystem::path programs = root.path() / "programs";
  std::filesystem::create_directories(programs);
  FrameOptions options;
  options.programFolder = programs;
  // A minute's delay keeps the capture start out of this test, so started() stays false.
  options.startDelayMs = 60000;
  CMainFrame frame(options);
  ASSERT_TRUE(frame.Create());
  EXPECT_EQ(frame.trayState().tip, "Collector");
  EXPECT_FALSE(frame.started());
  EXPECT_FALSE(frame.RunSetup());

  const std::filesystem::path wizard = programs / "PeripheralWizard";
  // The script writes to $PWD, so the marker also proves the wizard's working folder.
  std::ofstream(wizard) << "#!/bin/sh\ntouch \"$PWD/ran\"\n";
  std::filesystem::permissions(wizard, std::filesystem::perms::owner_all);
  ASSERT_TRUE(frame.RunSetup());
  EXPECT_TRUE(WaitUntil([&] { return std::filesystem::exists(programs / "ran"); }, 5000));
}
