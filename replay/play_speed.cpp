/*
 * Reads the speed tables and sound gaps from two configuration files and answers stateless lookups
 * on them: the step for a speed index, the pause after a step and the gap for a sound frame.
 */
#include "replay/play_speed.h"

#include <cstdint>

#include "common/config/config_file.h"

namespace replay {

SpeedTable ParseSpeedTable(const std::string& text) {
  std::array<int32_t, 10> values{};
  for (size_t i = 0; i < values.size(); ++i) values[i] = kDefaultSpeeds[i];
  dvr::config::ScanIntList(text, values);
  SpeedTable table{};
  for (size_t i = 0; i < table.size(); ++i) table[i] = values[i];
  return table;
}

PlaySettings ReadPlaySettings(const std::filesystem::path& replayIni,
                              const std::filesystem::path& configFile) {
  PlaySettings settings;
  const dvr::config::ConfigFile replay(replayIni);
  const std::string defaults = "-4,-3,-2,-1,1,2,4,6,8,10";
  settings.speed1 = ParseSpeedTable(replay.String("SYSTEM", "PlaySpeed1", defaults));
  settings.speed2 = ParseSpeedTable(replay.String("SYSTEM", "PlaySpeed2", defaults));
  settings.sleepShow = replay.Int("DEBUG", "SleepShow", 0);
  const dvr::config::ConfigFile system(configFile);
  settings.gaps.gap1 = system.Int("SYSTEM", "PlaySound_GAP1", 125);
  settings.gaps.gap2 = system.Int("SYSTEM", "PlaySound_GAP2", 222);
  settings.gaps.gap3 = system.Int("SYSTEM", "PlaySound_GAP3", 270);
  settings.gaps.gap4 = system.Int("SYSTEM", "PlaySound_GAP4", 510);
  return settings;
}

int SpeedStep(const PlaySettings& settings, int speedIndex, bool moreThanOneScreen) {
  if (speedIndex < 0 || speedIndex > 9) return 1;
  const SpeedTable& table = moreThanOneScreen ? settings.speed2 : settings.speed1;
  // The table is read from its end, so a lower index is faster: by default index 0 gives 10, the
  // start index 5 gives 1 and index 9 gives -4.
  return table[9 - speedIndex];
}

std::string SpeedText(int speedIndex) { return std::to_string(10 - speedIndex); }

// A step of -3 gives 90 ms; a step of 0 gives no pause.
int SleepAfterStep(int step) { return step < 1 ? -step * 30 : 0; }

int SoundGap(const SoundGaps& gaps, int outputBytes) {
  // Tested before the range below, which would also catch 3552. With the default gaps 3552 gives
  // 222 ms, 3000 gives 125 and 4000 gives 270.
  if (outputBytes == 3552) return gaps.gap2;
  if (outputBytes < 4000) return gaps.gap1;
  if (outputBytes == 8192) return gaps.gap4;
  return gaps.gap3;
}

}  // namespace replay
