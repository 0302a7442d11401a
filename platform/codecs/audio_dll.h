#pragma once
// CAudioDll: the decoders of the sound that remote clients send (the codec
// numbers of audio_codecs.h). Every decode takes the target's capacity and
// writes nothing past it: a decode that would need more fails.
//
// Any thread. The G.726 decoders keep their state from packet to packet
// per channel field (at most kMaxStreams at a time).

#include <cstdint>
#include <map>
#include <mutex>
#include <utility>

struct AVCodecContext;

class CAudioDll {
 public:
  static constexpr size_t kMaxStreams = 32;

  CAudioDll();
  ~CAudioDll();
  CAudioDll(const CAudioDll&) = delete;
  CAudioDll& operator=(const CAudioDll&) = delete;

  // IMA ADPCM blocks (format tag 17) to 16-bit PCM at 8,000 samples a
  // second: the PCM bytes written, 0 or less on failure (another tag, rate
  // or bit count, a capacity too small).
  int ACMAudio_decode(int channel, int formatTag, const uint8_t* source, uint8_t* target,
                      int sourceLength, int rate, int bits, int capacity);
  // The codec named by its number to 16-bit PCM: the bytes written, 0 or
  // less on failure (an unknown codec, bad data, a capacity too small).
  // `mode` is taken as the callers give it (3) and chooses nothing.
  int G7xAudio_decode(int channel, int codec, int mode, const uint8_t* source, uint8_t* target,
                      int sourceLength, int capacity);

 private:
  int DecodeIma(const uint8_t* source, int sourceLength, uint8_t* target, int capacity);
  int DecodeWithLibrary(int channel, int codec, const uint8_t* source, int sourceLength,
                        uint8_t* target, int capacity);
  AVCodecContext* StreamOf(int channel, int codec);

  std::mutex lock_;
  std::map<std::pair<int, int>, AVCodecContext*> streams_;
};
