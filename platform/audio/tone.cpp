/*
 * Builds 16-bit samples in memory, one sine value per sample under a linear fade, and joins two
 * such tones into a single sound.
 */
#include "platform/audio/tone.h"

#include <algorithm>
#include <cmath>

namespace audio {

std::vector<int16_t> ToneSamples(int hertz, int milliseconds, int rate, int amplitude) {
  const size_t count = static_cast<size_t>(std::max(0, milliseconds)) * std::max(1, rate) / 1000;
  // 2 ms of samples, 16 at a rate of 8000; the cap at count / 2 keeps the two ramps of a very
  // short tone from overlapping.
  const size_t fade = std::min<size_t>(static_cast<size_t>(rate) / 500, count / 2);
  std::vector<int16_t> samples(count);
  for (size_t i = 0; i < count; ++i) {
    // With fade 0 the first sample would divide 0 by 0, so the ramps are left out.
    const double edge = fade == 0 ? 1.0
                                  : std::min({1.0, static_cast<double>(i) / fade,
                                              static_cast<double>(count - 1 - i) / fade});
    samples[i] = static_cast<int16_t>(amplitude * edge *
                                      std::sin(2 * M_PI * hertz * static_cast<double>(i) / rate));
  }
  return samples;
}

std::vector<int16_t> ExclamationSamples(int rate) {
  std::vector<int16_t> samples = ToneSamples(880, 120, rate);
  const std::vector<int16_t> low = ToneSamples(660, 180, rate);
  samples.insert(samples.end(), low.begin(), low.end());
  return samples;
}

}  // namespace audio
