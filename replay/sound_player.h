#pragma once
// The output side of the sound thread: each recorded sound frame decoded by
// its codec (1 PCM as stored, 8 G.721, any other IMA ADPCM) into the
// 16,384-byte sound buffer, chunk by chunk, and queued on the wave output,
// which is (re)opened with 10 buffers whenever the frame's sample size or
// rate differs from the last opening (16 bits and 8,000 Hz when either is
// 0) or the last opening is more than 120 s old. After a G.721 frame the
// first sound gap becomes 200 ms.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "platform/recstore/records.h"
#include "replay/g721_decoder.h"
#include "replay/play_speed.h"

namespace replay {

// The wave output (the suite's wave-audio class has this interface).
class SoundSink {
 public:
  virtual ~SoundSink() = default;
  virtual int OpenOutput(int buffers, int bits, int rate) = 0;  // non-zero: open
  virtual void CloseOutput() = 0;
  virtual int PlayBuffer(const void* data, size_t length) = 0;
};

// IMA ADPCM blocks of 508 bytes to 16-bit PCM (the suite's converter).
class SoundConverter {
 public:
  virtual ~SoundConverter() = default;
  virtual bool Open() = 0;
  // The bytes produced; 0 on failure.
  virtual size_t Convert(const uint8_t* source, size_t length, uint8_t* target, size_t capacity) = 0;
};

class CSoundPlayer {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  static constexpr int kOutputBuffers = 10;
  static constexpr size_t kImaBlock = 508;

  // Without a converter (or when it does not open), IMA ADPCM frames are
  // paced but not heard.
  CSoundPlayer(SoundSink& sink, SoundConverter* converter, SoundGaps gaps, Clock clock = {});
  ~CSoundPlayer();

  // Plays one sound frame; the bytes of samples it gave, nullopt when the
  // output cannot be opened (the walk ends then).
  std::optional<size_t> Play(const recstore::tagSAVEPARAM& header, std::span<const uint8_t> data);
  // The milliseconds to wait before the next frame, by this frame's output.
  int GapAfter(size_t outputBytes) const { return SoundGap(gaps_, static_cast<int>(outputBytes)); }
  const SoundGaps& gaps() const { return gaps_; }

 private:
  bool EnsureOutput(int bits, int rate);

  SoundSink& sink_;
  SoundConverter* converter_;
  bool converterOpen_ = false;
  SoundGaps gaps_;
  Clock clock_;
  CG721Decoder g721_;
  bool g721Ready_ = false;
  std::vector<uint8_t> buffer_;
  int openBits_ = -1, openRate_ = -1;
  std::chrono::steady_clock::time_point openedAt_{};
};

}  // namespace replay
