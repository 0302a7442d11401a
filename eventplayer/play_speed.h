#pragma once
// The clip window's speed list: ten entries, "1(slow)", "2" .. "9",
// "10(fast)", the fifth chosen at start. An entry's value is the step's
// skip value: the slow entries (-5 .. -1) show every frame with a pause of
// |value| x 30 ms after each, the fast ones (1, 2, 4, 6, 8) every frame or
// every 2nd .. 8th frame of the camera plus every key frame, without pause.

#include <chrono>
#include <string>

namespace eventplayer {

inline constexpr int kSpeedEntries = 10;
inline constexpr int kStartSpeedEntry = 4;

std::string SpeedEntryText(int index);
// The value of an entry; 1 for an index outside the list.
int SpeedOfEntry(int index);
std::chrono::milliseconds PauseAfterStep(int speed);

}  // namespace eventplayer
