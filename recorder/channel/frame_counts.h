#pragma once
// The live feed's frame sequence numbers and the byte count of raw pictures,
// shared by a channel's encoded and preview paths.

#include <cstdint>

namespace channel {

inline constexpr int kSequenceWrap = 65536;

inline int NextSequence(int sequence) {
  return sequence + 1 >= kSequenceWrap ? 0 : sequence + 1;
}

// Bytes of a raw picture: 24-bit RGB for format 0, else 2 bytes a pixel.
inline uint64_t PictureBytes(int width, int height, int pixelFormat) {
  if (width <= 0 || height <= 0) return 0;
  return uint64_t(width) * uint64_t(height) * (pixelFormat == 0 ? 3 : 2);
}

}  // namespace channel
