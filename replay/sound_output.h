#pragma once
// The wave output and the IMA ADPCM converter the sound thread plays
// through: the suite's wave audio ("replay", the device DVR_AUDIO chooses)
// and its ACM converter.

#include <memory>

#include "replay/sound_player.h"

namespace replay {

std::unique_ptr<SoundSink> MakeSoundSink();
std::unique_ptr<SoundConverter> MakeSoundConverter();

}  // namespace replay
