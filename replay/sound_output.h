#pragma once
// The wave output and the IMA ADPCM converter the sound thread plays
// through. Until the suite has a sound layer, the output takes the samples
// and drops them and there is no converter: sound play walks, paces and
// shows its pictures, but is not heard.

#include <memory>

#include "replay/sound_player.h"

namespace replay {

std::unique_ptr<SoundSink> MakeSoundSink();
std::unique_ptr<SoundConverter> MakeSoundConverter();  // null: none

}  // namespace replay
