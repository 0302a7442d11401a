/*
 * Checks when the buzzer sounds, first on a CEventBuzzer alone and then through the dispatcher.
 * The direct tests pass ticks in by hand and step the buzzer as its thread would, so no real time
 * passes. The dispatcher tests post events and read the recorded lines or the buzzer's state.
 */
#include "recorder/events/tests/dispatcher_fixture.h"

namespace events {

using namespace dvr::config;
using Lines = std::vector<std::string>;

// Beeps the beeper thread would give between two ticks, looking every 10 ms.
int Beeps(CEventBuzzer& buzzer, Recorder& out, uint32_t from, uint32_t to) {
  int n = 0;
  // The loop ends on equality so that it also works when `to` has wrapped below `from`; the span
  // must therefore be a multiple of 10.
  for (uint32_t t = from; t != to; t += 10) n += buzzer.Step(t, &out);
  return n;
}

TEST(BuzzerTest, AnAlarmBeepsOnceASecondForThreeSeconds) {
  // The second start lies 1501 ms before the tick count returns to 0, so the wrap falls inside the
  // three seconds of beeping.
  for (uint32_t start : {100000u, 0xFFFFFFFFu - 1500u}) {  // also across the wrap
    CEventBuzzer buzzer;
    Recorder out;
    buzzer.OnAlarm(EK_MOTION, 1, true, start);
    EXPECT_EQ(Beeps(buzzer, out, start, start + 6000), 3) << start;
    EXPECT_EQ(out.lines[0], "tone 1000 100");
    buzzer.OnAlarm(EK_MOTION, 0, false, start + 10000);  // state 0 still sounds
    out.Take();
    EXPECT_EQ(Beeps(buzzer, out, start + 10000, start + 16000), 3);
    EXPECT_EQ(out.lines[0], "exclamation");
  }
}

TEST(BuzzerTest, LostVideoSoundsUntilTheLastCameraIsBack) {
  CEventBuzzer buzzer;
  Recorder out;
  uint32_t t = 50000;
  buzzer.OnAlarm(EK_LOSS, 1, false, t);  // camera 1 lost
  buzzer.OnAlarm(EK_LOSS, 1, false, t);  // camera 2 lost
  EXPECT_GT(Beeps(buzzer, out, t, t + 10000), 8);  // long after the 3 s
  buzzer.OnAlarm(EK_LOSS, 0, false, t + 10000);   // camera 1 back
  // Two losses less one return leave a count of 1, which keeps the buzzer on.
  EXPECT_TRUE(buzzer.IsSounding(t + 20000));
  buzzer.OnAlarm(EK_LOSS, 0, false, t + 20000);   // camera 2 back: stops at once
  EXPECT_FALSE(buzzer.IsSounding(t + 20010));
  EXPECT_EQ(buzzer.GetLossCount(), 0);
}

TEST(BuzzerTest, SelectingACameraSilencesUntilTheNextAlarm) {
  CEventBuzzer buzzer;
  Recorder out;
  buzzer.OnAlarm(EK_LOSS, 1, false, 1000);
  buzzer.Silence();
  EXPECT_EQ(Beeps(buzzer, out, 1000, 5000), 0);
  // Silencing also forgets the lost cameras, so the later motion alarm gives its plain three beeps
  // and then stops.
  EXPECT_EQ(buzzer.GetLossCount(), 0);
  buzzer.OnAlarm(EK_MOTION, 1, false, 5000);
  EXPECT_EQ(Beeps(buzzer, out, 5000, 9000), 3);
}

TEST_F(DispatcherTest, TheBuzzerActionNeedsTheActFlagAndCameraMovesToneAtOnce) {
  Load("[Camera1]\nCheckCheat=1\nMotion_Event=1\n"
       "[EVENT_MOTION1]\nAction=1\n[CAMERA_MOVE_EVENT_1]\nAction=1\nUsePCSpeaker=1\n");
  Run(Event(EK_MOTION, 1, 1, 0));
  EXPECT_FALSE(dispatcher_->GetBuzzer().IsSounding(clock_.tick));
  Run(Event(EK_MOTION, 1, 0, 1));  // an ended condition still sounds
  EXPECT_TRUE(dispatcher_->GetBuzzer().IsSounding(clock_.tick));
  // The beeper thread was not started, so this tone can only come from the drain call itself.
  EXPECT_EQ(Run(Event(EK_CAMERA_MOVE, 1, 1, 1)), Lines{"tone 3000 200"});
  dispatcher_->SilenceBuzzer();
  EXPECT_FALSE(dispatcher_->GetBuzzer().IsSounding(clock_.tick));
}

TEST_F(DispatcherTest, TheBeeperThreadStartsAndStops) {
  Load("");
  dispatcher_->Start();
  dispatcher_->Start();
  dispatcher_->Stop();
  dispatcher_->Stop();
}

}  // namespace events
