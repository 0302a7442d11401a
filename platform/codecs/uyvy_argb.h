#pragma once
// U Y V Y pictures (BT.601, limited range) to 4-byte B, G, R, A pixels, the
// same bytes as libyuv's UYVYToARGB. With AVX-512 thirty-two pixels a step
// (libyuv's own rows take sixteen with AVX2), with libyuv's constants and
// arithmetic; without it, or for an odd width, libyuv itself.

#include <cstdint>

namespace codecs {

// Gives false for sizes UYVYToARGB refuses.
bool UyvyToArgb(const uint8_t* source, int sourceStride, uint8_t* target, int targetStride,
                int width, int height);

}  // namespace codecs
