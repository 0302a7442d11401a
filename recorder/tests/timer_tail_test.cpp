// The common tail of the core timers: without the network-server watch,
// timer 707 stays set but sleeps, and a board's fault still resets the
// board through the tail.
#include <string>

#include "recorder/recorder_engine.h"
#include "recorder/recorder_messages.h"
#include "recorder/tests/recorder_fixture.h"
#include "recorder/tests/sim_control.h"
#include "recorder/ui/recorder_dlg.h"

namespace recorder {
namespace {

using testing::PumpUntil;
using testing::SimControl;
using testing::TestBin;

class TimerTail : public testing::RecorderTest {
 protected:
  void SetUp() override {
    RecorderTest::SetUp();
    Prepare(4);
  }
};

bool BoardWasReset() { return SimControl("status").find(" resets=1") != std::string::npos; }

TEST_F(TimerTail, ABoardFaultResetsTheBoardWhileTimer707Sleeps) {
  CRecorderDlg dialog(1, TestBin());
  ASSERT_TRUE(dialog.StartUp());
  CRecorderCore& core = dialog.core();
  core.Start();
  ASSERT_EQ(core.system()->remoteNetUse, 0);
  EXPECT_TRUE(core.IsTimerArmed(kTimerTail));
  EXPECT_EQ(core.TimerPeriod(kTimerTail), 25);
  ASSERT_NE(SimControl("status").find(" resets=0"), std::string::npos);
  ASSERT_EQ(SimControl("fault 0").rfind("OK", 0), 0u);
  EXPECT_TRUE(PumpUntil(BoardWasReset, 3000)) << SimControl("status");
  core.Stop(false);
  EXPECT_FALSE(core.IsTimerArmed(kTimerTail));
  dialog.ExitAndClose(kExitUser);
}

}  // namespace
}  // namespace recorder
