#include "replay/g721_decoder.h"

#include <algorithm>

#include "platform/codecs/audio_codecs.h"

namespace replay {

namespace {

// One stream: the sound thread plays one camera at a time; the start-up
// probe has a stream of its own, so that it leaves no state in the first.
constexpr int kStream = 0;
constexpr int kProbeStream = 1;
constexpr int kG7xMode = 3;

}  // namespace

bool CG721Decoder::Init() {
  // A silent byte decodes where the codec exists.
  const uint8_t probe = 0;
  uint8_t samples[4];
  ready_ = decoders_.G7xAudio_decode(kProbeStream, codecs::kAudioG726_32, kG7xMode, &probe, samples, 1,
                                     sizeof samples) > 0;
  return ready_;
}

size_t CG721Decoder::Decode(std::span<const uint8_t> input, std::span<uint8_t> buffer,
                            const std::function<void(std::span<const uint8_t>)>& sink) {
  if (!ready_ || buffer.size() < 4) return 0;
  const size_t chunk = buffer.size() / 4;
  size_t produced = 0;
  for (size_t at = 0; at < input.size(); at += chunk) {
    const size_t length = std::min(chunk, input.size() - at);
    const int written =
        decoders_.G7xAudio_decode(kStream, codecs::kAudioG726_32, kG7xMode, input.data() + at,
                                  buffer.data(), static_cast<int>(length),
                                  static_cast<int>(buffer.size()));
    if (written <= 0) break;
    sink(buffer.first(static_cast<size_t>(written)));
    produced += static_cast<size_t>(written);
  }
  return produced;
}

}  // namespace replay
