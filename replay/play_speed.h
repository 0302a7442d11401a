#pragma once
// The play speeds and the sound pacing of the play panel.
//
// Fast play takes its step from one of two tables of ten entries (one screen:
// PlaySpeed1, more screens: PlaySpeed2), indexed by 9 - the speed index; a
// step n >= 1 shows every n-th frame and every key frame, a step below 1
// shows every frame and sleeps |n| x 30 ms after it. The speed index runs
// 0..9 (5 at start) and is shown as 10 - index.
//
// Sound frames are paced by the length of the samples they gave: exactly
// 3552 bytes GAP2, below 4000 GAP1, exactly 8192 GAP4, any other GAP3.

#include <array>
#include <filesystem>
#include <string>

namespace replay {

using SpeedTable = std::array<int, 10>;
inline constexpr SpeedTable kDefaultSpeeds{-4, -3, -2, -1, 1, 2, 4, 6, 8, 10};
inline constexpr int kStartSpeedIndex = 5;

struct SoundGaps {
  int gap1 = 125, gap2 = 222, gap3 = 270, gap4 = 510;  // milliseconds
};

struct PlaySettings {
  SpeedTable speed1 = kDefaultSpeeds;  // one screen
  SpeedTable speed2 = kDefaultSpeeds;  // more screens
  int sleepShow = 0;                   // read and kept; nothing uses it
  SoundGaps gaps;
};

// "%d,%d,...": ten integers; a value with fewer keeps the defaults after them.
SpeedTable ParseSpeedTable(const std::string& text);

// PlaySpeed1 and PlaySpeed2 of [SYSTEM] and SleepShow of [DEBUG] of
// Replay.ini in the program folder; the gaps of [SYSTEM] of halvane.dat.
PlaySettings ReadPlaySettings(const std::filesystem::path& replayIni,
                              const std::filesystem::path& configFile);

// The step of fast play: 1 for an index outside 0..9.
int SpeedStep(const PlaySettings& settings, int speedIndex, bool moreThanOneScreen);
// The speed number shown: 10 - index.
std::string SpeedText(int speedIndex);
// Milliseconds slept after each step of fast play (n below 1).
int SleepAfterStep(int step);

// The gap of a sound frame that gave `outputBytes` of samples.
int SoundGap(const SoundGaps& gaps, int outputBytes);

}  // namespace replay
