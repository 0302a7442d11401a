#pragma once
// The network camera's decoded picture (planar 4:2:0) turned into the
// recorder's picture: 24-bit B, G, R, bottom row first, BT.601 studio range.
// The bytes are libyuv's I420ToRGB24 with a negative height; a processor
// with AVX-512 (BW, VL and VBMI) does it in one pass of 64 pixels a step with the
// same arithmetic (libyuv's own coefficients), others through libyuv.

#include <cstdint>

namespace netlens {

struct Planes420 {
  const uint8_t* y;
  int yStride;
  const uint8_t* u;
  int uStride;
  const uint8_t* v;
  int vStride;
};

// Writes width x height x 3 bytes to `bgr` (rows of width x 3 bytes, no pad).
void I420ToBgr24BottomUp(const Planes420& planes, int width, int height, uint8_t* bgr);

// The same through libyuv alone: what the fast path must equal.
void I420ToBgr24BottomUpLibyuv(const Planes420& planes, int width, int height, uint8_t* bgr);

// True when this processor takes the AVX-512 path.
bool Bgr24FastPathInUse();

}  // namespace netlens
