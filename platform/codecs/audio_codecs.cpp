/*
 * A constant table of codec rows and two lookups over it, by which callers size their buffers
 * before decoding.
 */
#include "platform/codecs/audio_codecs.h"

namespace codecs {

namespace {

// Growth is 16 bits over the coded bits of a sample: 16 / 4 = 4.
constexpr AudioCodecInfo kCodecs[] = {
    {kAudioPcm, "PCM 16-bit", 1, 0},
    {kAudioMuLaw, "G.711 mu-law", 2, 0},
    {kAudioALaw, "G.711 A-law", 2, 0},
    {kAudioG726_32, "G.726 32 kbit/s (G.721)", 4, 4},
    {kAudioG726_24, "G.726 24 kbit/s", 6, 3},  // 5 1/3, rounded up
    {kAudioG726_16, "G.726 16 kbit/s", 8, 2},
    {kAudioBoard, "IMA ADPCM (board)", 4, 0},
    {kAudioImaAdpcm, "IMA ADPCM", 4, 0},
};

}  // namespace

const AudioCodecInfo* FindAudioCodec(int number) {
  for (const AudioCodecInfo& c : kCodecs)
    if (c.number == number) return &c;
  return nullptr;
}

// 100 bytes of the 3-bit codec give a bound of 600.
size_t MaxDecodedBytes(int codec, size_t encodedBytes) {
  const AudioCodecInfo* info = FindAudioCodec(codec);
  return info == nullptr ? 0 : encodedBytes * static_cast<size_t>(info->growth);
}

}  // namespace codecs
