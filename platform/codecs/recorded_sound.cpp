/*
 * Picks a decoder by codec number, sizes the sample vector for the largest result before decoding,
 * and trims or empties it afterwards.
 */
#include "platform/codecs/recorded_sound.h"

#include <cstring>

#include "platform/audio/ima_adpcm.h"
#include "platform/codecs/audio_codecs.h"

namespace codecs {

bool DecodeRecordedSound(CAudioDll& decoders, int channel, int codec,
                         std::span<const uint8_t> data, std::vector<int16_t>& samples) {
  samples.clear();
  if (codec == kRecordedPcm) {
    // An odd last byte is dropped: 5 bytes give 2 samples.
    samples.resize(data.size() / 2);
    std::memcpy(samples.data(), data.data(), samples.size() * 2);
    return true;
  }
  if (codec == kRecordedG721) {
    // The capacity is in bytes, while the vector counts 16-bit samples, hence the halving here and
    // on the result.
    const size_t capacity = MaxDecodedBytes(kAudioG726_32, data.size());
    samples.resize(capacity / 2);
    const int written = decoders.G7xAudio_decode(
        channel, kAudioG726_32, 3, data.data(), reinterpret_cast<uint8_t*>(samples.data()),
        static_cast<int>(data.size()), static_cast<int>(samples.size() * 2));
    // Trims to what was really decoded; zero or a negative result empties the vector.
    samples.resize(written > 0 ? static_cast<size_t>(written) / 2 : 0);
    return written > 0;
  }
  samples.resize(audio::ImaSampleCount(data.size()));
  if (audio::DecodeImaBlocks(data, samples) >= 0) return true;
  samples.clear();
  return false;
}

}  // namespace codecs
