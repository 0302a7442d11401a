// The sensor poller over a fake input reader and core, driven tick by tick.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <vector>

#include "recorder/sensor_poller.h"

namespace recorder {
namespace {

using dvr::config::tagSENSOR_CONFIG;

// One report to the core. The defaulted comparison lets whole lists of reports be checked at once.
struct Change {
  int sensor, state;
  bool changed;
  bool operator==(const Change&) const = default;
};

// Keeps only the last mark of each camera: 0 means a mark was taken away, and a missing key means
// the camera was never marked.
struct FakeCore : ISensorCore {
  std::map<int, int> marks;  // camera -> last mark
  std::vector<Change> changes;
  void SetSensorMark(int camera, int mark) override { marks[camera] = mark; }
  void OnSensorChanged(int sensor, int state, bool changed, int, const int32_t*) override {
    changes.push_back({sensor, state, changed});
  }
};

class SensorPollerTest : public ::testing::Test {
 protected:
  SensorPollerTest() {
    for (auto& s : sensors) s.use = 1;
  }
  // Each call replaces the poller with a new one that has to settle again. The reader looks at
  // inputs and failReads at every read, so a test can change them between ticks; failed reads are
  // counted too.
  CSensorPoller& Poller(int count) {
    poller = std::make_unique<CSensorPoller>(sensors.data(), count);
    poller->Start([this](int* flags, int n) {
      ++reads;
      if (failReads) return 0;
      for (int i = 0; i < n; ++i) flags[i] = inputs[i];
      return 1;
    }, &core);
    return *poller;
  }
  // Ticks every 100 ms from `now`, `count` times.
  void Run(int count) {
    // The clock is left 100 ms past the last tick, so successive runs continue at the same pace.
    for (int i = 0; i < count; ++i, now += 100) poller->Tick(now);
  }
  // The count is passed separately from the flags, so a test can flag more cameras than the count
  // admits.
  static void Link(tagSENSOR_CONFIG& s, std::initializer_list<int> cameras, int count) {
    for (int c : cameras) s.linkedCameras[c] = 1;
    s.linkedCount = count;
  }

  std::array<tagSENSOR_CONFIG, CSensorPoller::kSensors> sensors{};
  std::array<int, CSensorPoller::kSensors> inputs{};
  bool failReads = false;
  int reads = 0;
  uint32_t now = 1000;
  FakeCore core;
  std::unique_ptr<CSensorPoller> poller;
};

TEST_F(SensorPollerTest, TheFirstFiftyTicksReadNothingAndARestartDoesNotWaitAgain) {
  inputs[0] = 1;
  Poller(1);
  Run(CSensorPoller::kSettleTicks);
  EXPECT_EQ(reads, 0);
  EXPECT_TRUE(core.changes.empty());
  Run(1);
  EXPECT_EQ(reads, 1);
  ASSERT_EQ(core.changes.size(), 1u);
  poller->Stop();
  Run(1);
  EXPECT_EQ(reads, 1) << "a stopped poller reads nothing";
  // The same poller is started again, with a reader that also counts, so the very next tick must
  // read without another settling time.
  poller->Start([this](int* f, int) { ++reads; f[0] = 1; return 1; }, &core);
  Run(1);
  EXPECT_EQ(reads, 2);
}

TEST_F(SensorPollerTest, AnActiveInputRaisesEveryCheckWithTheChangeOnlyOnTheFirst) {
  struct Case {
    int interval;
    int ticks;
    size_t records;
  };
  // With 250 ms between checks, nine ticks fall at 0 to 800 ms and reports come at 0, 300 and 600,
  // which makes three. With 0 each of the five ticks reports.
  for (const Case c : {Case{0, 5, 5}, Case{250, 9, 3}}) {
    SCOPED_TRACE(c.interval);
    // Both cases share one fixture, so the reports of the first have to be cleared.
    core = {};
    sensors[0].checkInterval = c.interval;
    inputs[0] = 1;
    Poller(1);
    Run(CSensorPoller::kSettleTicks);
    Run(c.ticks);
    ASSERT_EQ(core.changes.size(), c.records);
    EXPECT_EQ(core.changes[0], (Change{0, 1, true}));
    for (size_t i = 1; i < c.records; ++i) EXPECT_EQ(core.changes[i], (Change{0, 1, false}));
  }
}

TEST_F(SensorPollerTest, StatesFollowTheTypeAndAnInactiveInputOnlyReportsItsChange) {
  sensors[0].type = 1;  // active when open: the read value is inverted
  sensors[2].use = 0;
  // Sensor 0 reads 1 and is inverted to 0, sensor 1 reads 0, and sensor 2 is unused. The first
  // reading counts as a change even when inactive; the two ticks after it add no report.
  inputs = {1, 0, 1};
  CSensorPoller& p = Poller(3);
  uint8_t states[32];
  p.GetStates(states);
  EXPECT_EQ(states[0] + states[1] + states[2], 0) << "a sensor not read yet is not active";
  Run(CSensorPoller::kSettleTicks + 3);
  EXPECT_EQ(p.state(0), 0);
  EXPECT_EQ(p.state(1), 0);
  EXPECT_EQ(p.state(2), -1) << "unused";
  EXPECT_EQ(core.changes, (std::vector<Change>{{0, 0, true}, {1, 0, true}}));
  uint8_t raw[32];
  p.GetRawInputs(raw);
  EXPECT_EQ(raw[0], 1) << "raw before inversion";
  inputs[0] = 0;
  Run(1);
  p.GetStates(states);
  EXPECT_EQ(states[0], 1);
  EXPECT_EQ(states[1], 0);
}

TEST_F(SensorPollerTest, TheLinkedCountLimitsTheMarkedCameras) {
  // Cameras 2 and 5 are flagged but the count is 1, so only camera 2 is marked. Sensor 1 has
  // forceSave set, which gives mark 2 in place of 1.
  Link(sensors[0], {2, 5}, 1);
  sensors[1].forceSave = 1;
  Link(sensors[1], {7}, 1);
  inputs[0] = inputs[1] = 1;
  Poller(2);
  Run(CSensorPoller::kSettleTicks + 1);
  EXPECT_EQ(core.marks, (std::map<int, int>{{2, 1}, {7, 2}}));
}

TEST_F(SensorPollerTest, ACameraStaysMarkedWhileAnotherSensorHoldsIt) {
  Link(sensors[0], {3}, 1);
  Link(sensors[1], {3, 4}, 2);
  inputs[0] = inputs[1] = 1;
  Poller(2);
  Run(CSensorPoller::kSettleTicks + 1);
  // Releasing sensor 0 must not clear camera 3, since sensor 1 is linked to it as well; the mark
  // goes only when the last holder becomes inactive.
  inputs[0] = 0;
  Run(1);
  EXPECT_EQ(core.marks[3], 1) << "sensor 1 still holds camera 3";
  inputs[1] = 0;
  Run(1);
  EXPECT_EQ(core.marks[3], 0);
  EXPECT_EQ(core.marks[4], 0);
}

TEST_F(SensorPollerTest, AFailedReadSkipsTheTickAndChecksWorkAcrossTheWrap) {
  sensors[0].checkInterval = 250;
  inputs[0] = 1;
  Poller(1);
  Run(CSensorPoller::kSettleTicks);
  // Settling is over, so these ticks do try to read. A failed read must not use up the first
  // report, which comes with the next good read.
  failReads = true;
  Run(2);
  EXPECT_TRUE(core.changes.empty());
  failReads = false;
  now = 0xFFFFFF00u;
  Run(1);  // accepted at 0xFFFFFF00
  Run(2);  // 100 and 200 ms later, across the wrap: too soon
  EXPECT_EQ(core.changes.size(), 1u);
  // The tick count has passed its wrap and stands at 44, yet 300 ms since the accepted check must
  // still be seen as more than 250.
  Run(1);  // 300 ms later
  EXPECT_EQ(core.changes.size(), 2u);
}

}  // namespace
}  // namespace recorder
