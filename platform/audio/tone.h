#pragma once
// Short generated sounds: a sine tone, and the exclamation sound that
// stands for the system's own (two falling tones).

#include <cstdint>
#include <vector>

namespace audio {

// 16-bit mono samples of a tone of `hertz` for `milliseconds` at `rate`,
// faded in and out over 2 ms so that it starts and ends without a click.
std::vector<int16_t> ToneSamples(int hertz, int milliseconds, int rate = 8000,
                                 int amplitude = 12000);
std::vector<int16_t> ExclamationSamples(int rate = 8000);

}  // namespace audio
