// The relays' timed states: a pulse reaches the board at the next tick and
// ends at the first tick after its time, across the wrap of the tick count.
#include <gtest/gtest.h>

#include <vector>

#include "recorder/relay_pulse.h"

namespace recorder {
namespace {

struct Written {
  std::vector<std::vector<int>> words;
  CRelayPulse::Writer writer() {
    return [this](const int* s, int n) { words.emplace_back(s, s + n); };
  }
};

TEST(RecorderRelayPulse, PulsesEndAfterTheirTimeAndOnlyChangesAreWritten) {
  Written board;
  CRelayPulse relays(4, board.writer());
  const uint32_t start = 0xFFFFFF00u;  // the tick count wraps during the pulse
  relays.Tick(start);
  EXPECT_TRUE(board.words.empty());
  relays.Pulse(1, 300);
  relays.Pulse(5, 300);   // beyond the board's relays: kept, never written
  relays.Pulse(16, 300);  // no such relay
  relays.Tick(start + 100);
  ASSERT_EQ(board.words.size(), 1u);
  EXPECT_EQ(board.words[0], (std::vector<int>{0, 1, 0, 0}));
  relays.Tick(start + 300);
  EXPECT_EQ(board.words.size(), 1u);
  relays.Tick(start + 401);
  ASSERT_EQ(board.words.size(), 2u);
  EXPECT_EQ(board.words[1], (std::vector<int>{0, 0, 0, 0}));
  EXPECT_FALSE(relays.IsOn(1));
}

TEST(RecorderRelayPulse, ANegativeTimeHoldsUntilAPulseOfZero) {
  Written board;
  CRelayPulse relays(2, board.writer());
  relays.Pulse(0, -1);
  relays.Tick(10);
  relays.Tick(1000000);
  EXPECT_TRUE(relays.IsOn(0));
  relays.Pulse(0, 0);
  relays.Tick(1000100);
  EXPECT_EQ(board.words.back(), (std::vector<int>{0, 0}));
  relays.Pulse(1, -1);
  relays.Tick(1000200);
  relays.Reset();
  EXPECT_EQ(board.words.back(), (std::vector<int>{0, 0}));
}

}  // namespace
}  // namespace recorder
