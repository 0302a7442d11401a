#include "recorder/events/tests/dispatcher_fixture.h"

namespace events {

using namespace dvr::config;
using Lines = std::vector<std::string>;

TEST_F(DispatcherTest, ThirtyQueuedRecordsDrainAsTwentyOneThenNine) {
  Load("");
  for (int i = 0; i < 30; ++i) dispatcher_->PostEvent(Event(2, 0, 1, 1));
  EXPECT_EQ(dispatcher_->OnDrainTimer(), 21);
  EXPECT_EQ(clock_.slept, 21u);  // 1 ms after each record
  EXPECT_EQ(dispatcher_->GetQueuedCount(), 9u);
  EXPECT_EQ(dispatcher_->OnDrainTimer(), 9);
  EXPECT_EQ(dispatcher_->OnDrainTimer(), 0);
  CEventDispatcher noStore(nullptr, {});
  EXPECT_EQ(noStore.PostEvent(Event(2, 0, 1, 1)), 0);
  EXPECT_EQ(noStore.GetQueuedCount(), 0u);
}

TEST_F(DispatcherTest, ActionsRunInOrderWithTheirConditions) {
  Load("[Camera2]\nMotion_Event=1\n"
       "[EVENT_MOTION2]\nAction=62\nDwellTime=3000\nPopupPos=10,20\nRelayValue=65535\n"
       "RelayDelay=700\n");
  // Cameras 1 and 2, first camera 1 (0-based).
  EXPECT_EQ(Run(Event(EK_MOTION, 0b110, 1, 1)),
            (Lines{"spotrouter kind 0", "highlight 1", "highlight 2", "full 1", "spot 1 3000",
                   "popup 1 10,20", "remotegate kind 0", "relay 0 700", "relay 1 700",
                   "relay 2 700", "relay 3 700"}));
  // Without the act flag: no full screen, popup or notice; spot and relays still.
  EXPECT_EQ(Run(Event(EK_MOTION, 0b010, 1, 0)),
            (Lines{"spotrouter kind 0", "highlight 1", "spot 1 3000", "relay 0 700", "relay 1 700",
                   "relay 2 700", "relay 3 700"}));
  // An ended condition runs nothing after the buzzer.
  EXPECT_EQ(Run(Event(EK_MOTION, 0b010, 0, 1)), Lines{"spotrouter kind 0"});
}

TEST_F(DispatcherTest, TheRelayActionCoversTheExtraRelaysUpToSixteen) {
  const std::string motion = "[Camera1]\nMotion_Event=1\n[EVENT_MOTION1]\nRelayValue=65535\nRelayDelay=50\n";
  Load(motion, "RelayCount=2\nRelayExCount=3\n");
  EXPECT_EQ(Run(Event(EK_MOTION, 1, 1, 1)), (Lines{"spotrouter kind 0", "relay 0 50", "relay 1 50",
                                                   "relay 2 50", "relay 3 50", "relay 4 50"}));
  Load(motion, "RelayCount=12\nRelayExCount=9\n");
  EXPECT_EQ(Run(Event(EK_MOTION, 1, 1, 1)).size(), 1u + 16u) << "at most 16 relays";
}

TEST_F(DispatcherTest, SchedulesDropEventsButSpotRouterStillHears) {
  Load("[Camera1]\nNotifyDay6=0,0,0,0,0,0,0,0,0,0,0,0,0,0,1,0,0,0,0,0,0,0,0,0\n"
       "[Sensor1]\nSen_Camera=1\nSensor_Event=1\n"
       "[EVENT_SENSOR1]\nUseSchedule=1\nAction=2\n"
       "[EVENT_STARTUP]\nUseSchedule=1\nRelayValue=1\nRelayDelay=500\n",
       "Startup_Event=1\n");
  // Sensor 0 linked to camera 1 (0-based), which is off at Saturday 14:00.
  EXPECT_EQ(Run(Event(EK_SENSOR, 0b10, 1, 1, 0)), Lines{"spotrouter kind 1"});
  // Camera 0 is on at 14:00.
  EXPECT_EQ(Run(Event(EK_SENSOR, 0b01, 1, 1, 0)), (Lines{"spotrouter kind 1", "highlight 0"}));
  clock_.local.wHour = 15;
  EXPECT_EQ(Run(Event(EK_SENSOR, 0b01, 1, 1, 0)), Lines{"spotrouter kind 1"});
  // A start-up event has no camera: with UseSchedule it never runs.
  EXPECT_EQ(Run(Event(EK_STARTUP, 0, 1, 1)), Lines{});
  store_.GetActionRecord(EK_STARTUP, 0)->useSchedule = 0;
  EXPECT_EQ(Run(Event(EK_STARTUP, 0, 1, 1)), Lines{"relay 0 500"});
  // Kinds without an action record run nothing.
  EXPECT_EQ(Run(Event(7, 1, 1, 1)), Lines{});
}

TEST_F(DispatcherTest, VideoLossNoticesAndDefaultBits) {
  Load("");
  // No alarm part: the default bits decide; loss always tells RemoteGate, and
  // bit 32 with act tells it again.
  EXPECT_EQ(Run(Event(EK_LOSS, 0b1, 1, 1, -1, ACTION_NET_NOTICE)),
            (Lines{"remotegate kind 6", "remotegate kind 6"}));
  EXPECT_EQ(Run(Event(EK_LOSS, 0b1, 1, 0, -1, ACTION_NET_NOTICE)), Lines{"remotegate kind 6"});
  // Spot output needs the alarm part.
  EXPECT_EQ(Run(Event(EK_LOSS, 0b1, 1, 1, -1, ACTION_SPOT_OUT)), Lines{"remotegate kind 6"});
}

TEST_F(DispatcherTest, PointOfSaleEventsRunTheRecordTheyCarry) {
  Load("");
  tagEVENT_ACTION first, second;
  first.alarm = std::make_unique<tagACTION_ALARM>();
  first.alarm->action = ACTION_HIGHLIGHT;
  second.relay = std::make_unique<tagACTION_RELAY>();
  second.relay->relayMask = 1;
  second.relay->relayDelay = 100;
  // The device's event code travels in the index; it is never action bits.
  dispatcher_->PostEvent(Event(EK_POS, 0b1, 1, 1, 63), &first);
  dispatcher_->PostEvent(Event(EK_POS, 0b1, 1, 1, 63), &second);
  first.alarm->action = ACTION_FULL_SCREEN;  // changed after posting: no effect
  dispatcher_->OnDrainTimer();
  EXPECT_EQ(actions_.Take(), (Lines{"highlight 0", "relay 0 100"}));
  EXPECT_EQ(Run(Event(EK_POS, 0b1, 1, 1, 63)), Lines{});  // none carried: nothing
}

TEST_F(DispatcherTest, PresetsAreVisitedInOrderTwoHundredMillisecondsApart) {
  Load("[Camera1]\nMotion_Event=1\n"
       "[EVENT_MOTION1]\nUsePreset=1\nPreset1=0,1\nPreset2=1,2\nPreset3=2,-1\nPreset4=3,4\n"
       "Preset5=0,5\n");
  uint32_t t = clock_.tick;
  auto at = [&](int n) { return std::to_string(t + 200 * n); };
  EXPECT_EQ(Run(Event(EK_MOTION, 1, 1, 1)),
            (Lines{"spotrouter kind 0", "preset 0 1 at " + at(0), "preset 1 2 at " + at(1),
                   "preset 3 4 at " + at(2), "preset 0 5 at " + at(3)}));
  EXPECT_EQ(Run(Event(EK_MOTION, 1, 1, 0)), Lines{"spotrouter kind 0"});  // needs act
}

TEST_F(DispatcherTest, PhoneAndMailJobsAreRateLimitedAcrossTheTickWrap) {
  Load("[Camera1]\nMotion_Event=1\n"
       "[EVENT_MOTION1]\nUsePhone=1\nDialInterval=60000\nUseEmail=1\nSendInterval=60000\n",
       "UseEmail=1\n");
  struct Step { uint32_t tick; bool sent; };
  // Plain, and with the wrap of the tick count between the second send and
  // the third, where "now > last + interval" would hold back every job.
  for (uint32_t start : {5000u, 0xFFFFFFFFu - 150000u}) {
    auto* record = store_.GetActionRecord(EK_MOTION, 0);
    record->phone->lastDialTick = 0;
    record->mail->lastSendTick = 0;
    const Step steps[] = {{0, true},       {30000, false},  {61000, true},
                          {100000, false}, {200000, true},  {230000, false}};
    for (const auto& s : steps) {
      clock_.tick = start + s.tick;
      auto lines = Run(Event(EK_MOTION, 1, 1, 1));
      size_t jobs = std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
        return l.rfind("phone", 0) == 0 || l.rfind("mail", 0) == 0;
      });
      EXPECT_EQ(jobs, s.sent ? 2u : 0u) << "start " << start << " at +" << s.tick;
    }
  }
}

TEST_F(DispatcherTest, AFailedSnapshotLeavesTheMailDue) {
  Load("[Camera1]\nMotion_Event=1\n"
       "[EVENT_MOTION1]\nUseEmail=1\nAttachImage=1\nSendInterval=60000\n",
       "UseEmail=1\n");
  actions_.mailResult = INoticeSender::MailResult::SnapshotFailed;
  EXPECT_EQ(Run(Event(EK_MOTION, 1, 1, 1)).size(), 2u);  // spotrouter, mail
  actions_.mailResult = INoticeSender::MailResult::NotSent;
  clock_.tick += 10;
  EXPECT_EQ(Run(Event(EK_MOTION, 1, 1, 1)).size(), 2u);  // tried again at once
  clock_.tick += 10;
  EXPECT_EQ(Run(Event(EK_MOTION, 1, 1, 1)).size(), 1u);  // then limited
}

}  // namespace events
