/*
 * Gives each entry of the speed list its label and its skip value, and turns the slow values into
 * pauses between play steps.
 */
#include "eventplayer/play_speed.h"

namespace eventplayer {

std::string SpeedEntryText(int index) {
  const std::string number = std::to_string(index + 1);
  if (index == 0) return number + "(slow)";
  if (index == kSpeedEntries - 1) return number + "(fast)";
  return number;
}

int SpeedOfEntry(int index) {
  constexpr int kValues[kSpeedEntries] = {-5, -4, -3, -2, -1, 1, 2, 4, 6, 8};
  return index >= 0 && index < kSpeedEntries ? kValues[index] : 1;
}

std::chrono::milliseconds PauseAfterStep(int speed) {
  // Entry 0 has the value -5 and waits 150 ms, entry 4 has -1 and waits 30 ms; positive speeds do
  // not wait.
  return std::chrono::milliseconds(speed <= 0 ? -speed * 30 : 0);
}

}  // namespace eventplayer
