#pragma once
// Row pairs of a packed 4:2:2 picture (U Y V Y for two pixels) into the
// planes of a 4:2:0 picture, keeping one pixel pair of every `groupBytes`
// source bytes (4: every pair, 8: every second, 16: every fourth): the U, Y
// and V of its first pixel and the Y half a group on.

#include <cstdint>

namespace rgate {

struct Yuv420Rows {
  uint8_t* topLuma;     // 2 x pairs bytes
  uint8_t* bottomLuma;  // 2 x pairs bytes
  uint8_t* u;           // pairs bytes
  uint8_t* v;           // pairs bytes
};

// The brightness of `pairs` kept pixel pairs of `top` and of `bottom`, and
// their colour: the mean of the two rows' values, halves rounded up.
void TakeYuv420Rows(int groupBytes, const uint8_t* top, const uint8_t* bottom, int pairs,
                    const Yuv420Rows& out);

}  // namespace rgate
