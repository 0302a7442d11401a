#pragma once
// CAudpack: the post-filtered frame decoder of codec-8 recordings. Its frames
// are MPEG-4 Part 2 frames, as the boards and the software encoder write
// them; the decoded picture (24-bit BGR, top row first, at the stream's own
// size) is smoothed across the 8 x 8 block edges where neighbouring pixels
// differ by less than the threshold (only when edge detection is on), which
// hides blocking at low rates without blurring real edges.

#include <cstdint>
#include <memory>

#include "platform/codecs/mpeg4_decoder.h"

// Handed to CAudpack::Initialize: eight 32-bit fields.
struct tag_INITIALIZE_PARAM {
  int32_t channel;
  int32_t width;
  int32_t height;
  int32_t colourFormat;  // 3
  int32_t reserved1;     // 1
  int32_t edgeDetect;    // post filter on (non-zero) or off
  int32_t threshold;     // largest step across a block edge that is smoothed
  int32_t reserved2;
};
static_assert(sizeof(tag_INITIALIZE_PARAM) == 32);

// Handed to CAudpack::Decompress. The destination holds width x height x 3
// bytes of the initialised size (a larger stream is refused).
struct tag_DECOMPRESS_PARAM {
  const uint8_t* source;
  int32_t sourceLength;
  uint8_t* destination;
  int32_t width;   // out
  int32_t height;  // out
  int32_t reserved;
};

class CAudpack {
 public:
  CAudpack();
  ~CAudpack();
  CAudpack(const CAudpack&) = delete;
  CAudpack& operator=(const CAudpack&) = delete;

  // 1 when ready, 0 for a bad size.
  int Initialize(const tag_INITIALIZE_PARAM* param);
  // 1 with the picture written and its size filled in, 0 on failure.
  int Decompress(tag_DECOMPRESS_PARAM* param);
  void Release();

 private:
  std::unique_ptr<codecs::Mpeg4Decoder> decoder_;
  int width_ = 0;
  int height_ = 0;
  bool edgeDetect_ = false;
  int threshold_ = 0;
};
