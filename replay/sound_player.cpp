/*
 * Turns recorded sound frames into buffers queued on a sink. For each frame, Play first has
 * EnsureOutput match the output to the frame's format, then passes PCM straight through or decodes
 * into one reused buffer, chunk by chunk. The byte count it returns is what GapAfter needs to pace
 * the next frame.
 */
#include "replay/sound_player.h"

#include <algorithm>

namespace replay {

namespace {

constexpr auto kReopenAfter = std::chrono::seconds(120);
constexpr int kG721FirstGap = 200;

}  // namespace

CSoundPlayer::CSoundPlayer(SoundSink& sink, SoundConverter* converter, SoundGaps gaps, Clock clock)
    : sink_(sink), converter_(converter), gaps_(gaps), clock_(std::move(clock)), buffer_(kSoundBufferBytes) {
  if (!clock_) clock_ = [] { return std::chrono::steady_clock::now(); };
  g721Ready_ = g721_.Init();
  converterOpen_ = converter_ != nullptr && converter_->Open();
}

CSoundPlayer::~CSoundPlayer() {
  if (openBits_ >= 0) sink_.CloseOutput();
}

bool CSoundPlayer::EnsureOutput(int bits, int rate) {
  const auto now = clock_();
  // Age counts from the opening, not from the last frame, so steady sound reopens too: at 120 s
  // the output is kept, at 121 s it is replaced.
  if (openBits_ == bits && openRate_ == rate && now - openedAt_ <= kReopenAfter) return true;
  sink_.CloseOutput();
  // Forgotten before the attempt, so after a failed opening the next frame tries again.
  openBits_ = openRate_ = -1;
  const bool zero = bits == 0 || rate == 0;
  if (sink_.OpenOutput(kOutputBuffers, zero ? 16 : bits, zero ? 8000 : rate) == 0) return false;
  // The frame's own values are kept, zeros included, so the next frame with the same zeros matches
  // and does not reopen.
  openBits_ = bits;
  openRate_ = rate;
  openedAt_ = now;
  return true;
}

std::optional<size_t> CSoundPlayer::Play(const recstore::tagSAVEPARAM& header, std::span<const uint8_t> data) {
  if (!EnsureOutput(header.audioBits, header.audioRate)) return std::nullopt;
  size_t produced = 0;
  if (header.codec == 1) {
    sink_.PlayBuffer(data.data(), data.size());
    produced = data.size();
  } else if (header.codec == 8) {
    if (g721Ready_) {
      produced = g721_.Decode(data, buffer_, [this](std::span<const uint8_t> samples) {
        sink_.PlayBuffer(samples.data(), samples.size());
      });
    }
    gaps_.gap1 = kG721FirstGap;
  } else if (converterOpen_) {
    // Whole blocks whose samples fit the buffer (1,009 samples, 2,018 bytes a block).
    const size_t blocks = std::max<size_t>(1, buffer_.size() / (2 * 1009));
    for (size_t at = 0; at < data.size(); at += blocks * kImaBlock) {
      const size_t length = std::min(blocks * kImaBlock, data.size() - at);
      const size_t bytes = converter_->Convert(data.data() + at, length, buffer_.data(), buffer_.size());
      // A failed pass drops the rest of the frame, but the bytes already queued still count.
      if (bytes == 0) break;
      sink_.PlayBuffer(buffer_.data(), bytes);
      produced += bytes;
    }
  }
  return produced;
}

}  // namespace replay
