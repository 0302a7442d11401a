// Core timers that sleep while their ticks would find nothing to do: timer
// 707 without the network-server watch (a board's fault still resets the
// board through the timer tail) and the event drain while the queue is
// empty (a queued record still gets dispatched).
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

class SleepingTimers : public testing::RecorderTest {
 protected:
  void SetUp() override {
    RecorderTest::SetUp();
    Prepare(4);
  }
};

bool BoardWasReset() { return SimControl("status").find(" resets=1") != std::string::npos; }

TEST_F(SleepingTimers, ABoardFaultResetsTheBoardWhileTimer707Sleeps) {
  CRecorderDlg dialog(1, TestBin());
  ASSERT_TRUE(dialog.StartUp());
  CRecorderCore& core = dialog.core();
  // Started by the window's own start timer, so that no start is still due
  // when the core stops below.
  ASSERT_TRUE(PumpUntil([&] { return core.engine().running(); }, 3000));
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

TEST_F(SleepingTimers, ARecordQueuedWhileTheDrainSleepsIsDispatched) {
  CRecorderDlg dialog(1, TestBin());
  ASSERT_TRUE(dialog.StartUp());
  CRecorderCore& core = dialog.core();
  core.Start();
  events::CEventDispatcher& dispatcher = core.engine().dispatcher();
  ASSERT_TRUE(PumpUntil([&] { return dispatcher.GetQueuedCount() == 0; }, 3000));
  PumpUntil([] { return false; }, 300);  // a drain found the queue empty
  EXPECT_TRUE(core.IsTimerArmed(kTimerEventDrain));
  events::tagALARM_EVENT event;
  event.kind = dvr::config::EK_STARTUP;
  event.index = -1;
  event.state = 1;
  event.act = 1;
  ASSERT_EQ(core.engine().PostEvent(event), 1);
  EXPECT_EQ(dispatcher.GetQueuedCount(), 1u);
  EXPECT_TRUE(PumpUntil([&] { return dispatcher.GetQueuedCount() == 0; }, 1000));
  dialog.ExitAndClose(kExitUser);
}

}  // namespace
}  // namespace recorder
