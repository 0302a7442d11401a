#pragma once
// The voice file a call plays: a RIFF WAVE file of PCM, one channel, at most
// 9,000 samples per second.

#include <string>
#include <vector>

#include "platform/line/line_system.h"

namespace notifier {

struct VoiceSound {
  line::SoundFormat format;
  std::vector<uint8_t> frames;
};

// 1 when loaded, else the step that failed: -1 cannot be opened, -2 not a
// RIFF WAVE file, -3 no "fmt " chunk, -6 a short or oversized format chunk,
// -7 not PCM, not mono or above 9,000 samples per second, -9 no "data"
// chunk, -10 an empty one, -12 a file above 16 MB, -13 a data chunk shorter
// than it says.
int LoadVoiceFile(const std::string& path, VoiceSound& sound);

}  // namespace notifier
