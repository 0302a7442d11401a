// The hourly relay permissions over a settings file, and the controller's
// change reports.
#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "common/config/config_file.h"
#include "platform/win/tests/temp_root.h"
#include "recorder/relay_controller.h"

namespace recorder {
namespace {

// One settings text with a question put to it. Relay and hour count from 0 while the keys count
// from 1: the fifteenth value of SCHRELAY_1 is relay 0 at hour 14.
struct Schedule {
  const char* text;
  int relay, hour;
  bool allowed;
};

TEST(RecorderRelayController, TheHourTableAllowsOrRefusesPulses) {
  const Schedule cases[] = {
      {"", 0, 14, true},  // no USE_SCHRELAY: all hours
      {"USE_SCHRELAY=1\nSCHRELAY_1=1,1,1,1,1,1,1,1,1,1,1,1,1,1,0\n", 0, 14, false},
      {"USE_SCHRELAY=1\nSCHRELAY_1=1,1,1,1,1,1,1,1,1,1,1,1,1,1,0\n", 0, 13, true},
      {"USE_SCHRELAY=1\nSCHRELAY_1=1,1,1,1,1,1,1,1,1,1,1,1,1,1,0\n", 1, 14, true},
      {"USE_SCHRELAY=1\nSCHRELAY_2=-1,0\n", 1, 0, true},  // negative counts as allowed
      {"USE_SCHRELAY=1\nSCHRELAY_2=-1,0\n", 1, 1, false},
      {"USE_SCHRELAY=1\nSCHRELAY_2=-1,0\n", 1, 23, true},  // missing values allow
      {"USE_SCHRELAY=0\nSCHRELAY_1=0,0,0\n", 0, 1, true},
      {"", 32, 1, false},
      {"", -1, 1, false},
      {"", 0, 24, false},
  };
  TempRoot root;
  const auto path = root.path() / "halvane.dat";
  for (const Schedule& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.text << " relay " << c.relay << " hour " << c.hour);
    // Opening the file truncates it, so no key of the previous case stays behind, and the
    // temporary stream closes at the end of this statement, before ConfigFile reads the path.
    std::ofstream(path) << "[SYSTEM]\n" << c.text;
    int hour = c.hour;
    CRelayController relays(4, nullptr, [&] { return hour; });
    relays.LoadSchedule(dvr::config::ConfigFile(path));
    EXPECT_EQ(relays.Allows(c.relay, c.hour), c.allowed);
    // Pulse is given no hour; it depends on the clock function handed to the constructor, which
    // returns the hour of the case.
    EXPECT_EQ(relays.Pulse(c.relay, 3000), c.allowed && c.relay < 16 ? 1 : 0);
  }
}

TEST(RecorderRelayController, ARefusedPulseChangesNothingAndChangesAreReported) {
  std::vector<std::pair<int, int>> changes;
  std::vector<std::vector<int>> words;
  int hour = 5;
  CRelayController relays(
      2, [&](const int* s, int n) { words.emplace_back(s, s + n); }, [&] { return hour; });
  relays.SetObserver([&](int relay, int state) { changes.emplace_back(relay, state); });
  relays.Pulse(1, 3000);
  // The pulse is timed from the first tick after it was asked for, not from the call to Pulse. It
  // still holds at exactly 3000 ms and ends at 3001.
  const uint32_t start = 0xFFFFF000u;
  relays.Tick(start);
  relays.Tick(start + 3000);
  EXPECT_TRUE(relays.IsOn(1));
  uint8_t states[16];
  relays.GetStates(states);
  EXPECT_EQ(states[1], 1);
  relays.Tick(start + 3001);  // across the wrap
  EXPECT_FALSE(relays.IsOn(1));
  EXPECT_EQ(changes, (std::vector<std::pair<int, int>>{{1, 1}, {1, 0}}));
  // The writer gets the state of both board relays at each change, and the tick at 3000 ms adds no
  // entry because nothing changed.
  EXPECT_EQ(words, (std::vector<std::vector<int>>{{0, 1}, {0, 0}}));
}

}  // namespace
}  // namespace recorder
