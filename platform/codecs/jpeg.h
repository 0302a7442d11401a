#pragma once
// JPEG encode and decode on libjpeg-turbo.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/codecs/picture_convert.h"

namespace codecs {

// Encodes a picture in layout Bgr24BottomUp, Bgr24TopDown or Uyvy as a
// baseline JPEG of the same size (colour 4:2:0 from BGR, 4:2:2 from UYVY).
// False with a reason in *error on failure.
bool EncodeJpeg(PixelLayout layout, int width, int height, const uint8_t* picture, int quality,
                std::vector<uint8_t>& out, std::string* error = nullptr);

// Decodes a JPEG into 24-bit BGR in layout Bgr24TopDown or Bgr24BottomUp.
// Bad or truncated data, and pictures above 16384 pixels a side, give false.
bool DecodeJpeg(const uint8_t* data, size_t length, PixelLayout layout,
                std::vector<uint8_t>& picture, int& width, int& height,
                std::string* error = nullptr);

}  // namespace codecs
