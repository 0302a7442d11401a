#pragma once
// The G.721 decoder of the sound thread (32 kbit/s ADPCM, 8,000 Hz mono, on
// libavcodec's G.726 decoder): every input byte gives two 16-bit samples,
// four bytes of output. A frame is decoded in chunks of a quarter of the
// output buffer, so no frame, however long, writes past the buffer; each
// chunk's samples go to the sink before the next is decoded.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

namespace replay {

inline constexpr size_t kSoundBufferBytes = 16'384;

class CG721Decoder {
 public:
  CG721Decoder() = default;
  ~CG721Decoder();
  CG721Decoder(const CG721Decoder&) = delete;
  CG721Decoder& operator=(const CG721Decoder&) = delete;

  bool Init();
  // Decodes `input` through `buffer` (at least 4 bytes); gives the number of
  // sample bytes produced in all.
  size_t Decode(std::span<const uint8_t> input, std::span<uint8_t> buffer,
                const std::function<void(std::span<const uint8_t> samples)>& sink);

 private:
  AVCodecContext* context_ = nullptr;
  AVFrame* frame_ = nullptr;
  AVPacket* packet_ = nullptr;
};

}  // namespace replay
