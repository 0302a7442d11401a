// The remote clients' sound decoders: each codec of the table decodes a
// tone encoded by libavcodec back to that tone, within the capacity given.
#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "platform/codecs/audio_codecs.h"
#include "platform/codecs/audio_dll.h"
#include "platform/codecs/tests/encode_sound.h"

namespace {

using namespace codecs;

// A sine of amplitude 8000, well inside the 16-bit range, sampled at 8 kHz: at 500 Hz one period
// takes 16 samples.
std::vector<int16_t> Tone(double hertz, size_t samples) {
  std::vector<int16_t> out(samples);
  for (size_t i = 0; i < samples; ++i)
    out[i] = static_cast<int16_t>(8000 * std::sin(2 * M_PI * hertz * static_cast<double>(i) / 8000));
  return out;
}

// Rising zero crossings a second of 8 kHz sound.
double Frequency(const int16_t* s, size_t count) {
  int rising = 0;
  for (size_t i = 1; i < count; ++i) rising += s[i - 1] < 0 && s[i] >= 0;
  // Crossings per sample times the sample rate: 7,600 samples of a 500 Hz tone hold about 475
  // rising crossings, and 475 * 8000 / 7600 = 500.
  return rising * 8000.0 / static_cast<double>(count);
}

TEST(AudioDll, EachLibraryCodecDecodesItsTone) {
  const struct {
    int codec;
    AVCodecID encoder;
    int codedBits;
  } cases[] = {{kAudioMuLaw, AV_CODEC_ID_PCM_MULAW, 0},
               {kAudioALaw, AV_CODEC_ID_PCM_ALAW, 0},
               {kAudioG726_32, AV_CODEC_ID_ADPCM_G726, 4},
               {kAudioG726_24, AV_CODEC_ID_ADPCM_G726, 3},
               {kAudioG726_16, AV_CODEC_ID_ADPCM_G726, 2}};
  const std::vector<int16_t> tone = Tone(500, 8000);
  for (const auto& c : cases) {
    SCOPED_TRACE(FindAudioCodec(c.codec)->name);
    const std::vector<uint8_t> encoded = codecs::testing::EncodeSound(c.encoder, c.codedBits, tone);
    ASSERT_FALSE(encoded.empty());
    CAudioDll dll;
    const size_t capacity = MaxDecodedBytes(c.codec, encoded.size());
    // The 16 bytes past the capacity are guards: the decoder is told only the capacity, so a
    // changed 0xAB further down means it wrote beyond its room.
    std::vector<uint8_t> pcm(capacity + 16, 0xAB);
    const int bytes = dll.G7xAudio_decode(0, c.codec, 3, encoded.data(), pcm.data(),
                                          static_cast<int>(encoded.size()), static_cast<int>(capacity));
    ASSERT_GT(bytes, 0);
    EXPECT_LE(static_cast<size_t>(bytes), capacity);
    // Coded bits divided by the bits a sample (0 in the table counts as 8) give the samples, at
    // two bytes each. 1,000 coded bytes at 4 bits make 2,000 samples or 4,000 bytes, and up to 64
    // bytes may be missing, so 3,936 is enough.
    EXPECT_GE(static_cast<size_t>(bytes), encoded.size() * 8 / (c.codedBits ? c.codedBits : 8) * 2 - 64);
    for (size_t i = capacity; i < pcm.size(); ++i) ASSERT_EQ(pcm[i], 0xAB) << "written past";
    const auto* samples = reinterpret_cast<const int16_t*>(pcm.data());
    // The first 400 samples (50 ms) are left out of the measure, because G.726 adapts to the
    // signal and starts without knowledge of it. The result is in bytes, hence the halving before
    // the samples are counted.
    EXPECT_NEAR(Frequency(samples + 400, bytes / 2 - 400), 500, 15);
    // The same packet with too little room fails whole.
    std::vector<uint8_t> small(bytes - 2);
    EXPECT_LE(dll.G7xAudio_decode(1, c.codec, 3, encoded.data(), small.data(),
                                  static_cast<int>(encoded.size()), bytes - 2),
              0);
  }
}

TEST(AudioDll, ImaAdpcmAndRefusals) {
  CAudioDll dll;
  // Two IMA ADPCM blocks of 508 bytes. Each has a 4-byte header that holds one sample, then 504
  // bytes of two 4-bit codes: 1 + 504 * 2 = 1,009 samples, or 2,018 bytes a block. Byte 2 of each
  // header is the step index, set to 10 here.
  std::vector<uint8_t> blocks(2 * 508, 0x11);
  blocks[2] = blocks[508 + 2] = 10;
  std::vector<uint8_t> pcm(MaxDecodedBytes(kAudioImaAdpcm, blocks.size()));
  EXPECT_EQ(dll.ACMAudio_decode(0, 17, blocks.data(), pcm.data(), 1016, 8000, 16,
                                static_cast<int>(pcm.size())),
            2 * 2018);
  EXPECT_EQ(dll.G7xAudio_decode(0, kAudioBoard, 3, blocks.data(), pcm.data(), 1016,
                                static_cast<int>(pcm.size())),
            2 * 2018);
  // The calls run while the array is being filled; the loop below only checks their results, so
  // one wrong result does not hide the others. The short capacity, 4,035, is a single byte under
  // the 2 * 2,018 that these blocks need.
  const struct {
    const char* what;
    int result;
  } refusals[] = {
      {"another format tag", dll.ACMAudio_decode(0, 2, blocks.data(), pcm.data(), 1016, 8000, 16, 8000)},
      {"capacity short", dll.ACMAudio_decode(0, 17, blocks.data(), pcm.data(), 1016, 8000, 16, 4035)},
      {"unknown codec", dll.G7xAudio_decode(0, 42, 3, blocks.data(), pcm.data(), 1016, 8000)},
      {"no source", dll.G7xAudio_decode(0, kAudioMuLaw, 3, nullptr, pcm.data(), 1016, 8000)},
      {"length 0", dll.G7xAudio_decode(0, kAudioMuLaw, 3, blocks.data(), pcm.data(), 0, 8000)},
  };
  for (const auto& r : refusals) EXPECT_LE(r.result, 0) << r.what;
}

}  // namespace
