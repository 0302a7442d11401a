#include "platform/codecs/uyvy_argb.h"

#include <gtest/gtest.h>
#include <libyuv/convert_argb.h>

#include <cstdint>
#include <random>
#include <vector>

namespace codecs {
namespace {

// Every byte of the target as libyuv makes it, the bytes past each row's
// pixels left alone.
void ExpectSameAsLibyuv(const std::vector<uint8_t>& source, int sourceStride, int width,
                        int height) {
  const int stride = width * 4 + 36;
  std::vector<uint8_t> want(static_cast<size_t>(stride) * height, 0x5a);
  std::vector<uint8_t> got(want);
  ASSERT_EQ(libyuv::UYVYToARGB(source.data(), sourceStride, want.data(), stride, width, height),
            0);
  ASSERT_TRUE(UyvyToArgb(source.data(), sourceStride, got.data(), stride, width, height));
  for (size_t i = 0; i < want.size(); ++i)
    if (want[i] != got[i]) {
      ADD_FAILURE() << width << "x" << height << ": byte " << i % stride << " of row "
                    << i / stride << " is " << int(got[i]) << ", libyuv " << int(want[i]);
      return;
    }
}

// Each row one U, V pair with every Y: all 2^24 colours.
TEST(UyvyToArgb, GivesLibyuvsPixelsForEveryColour) {
  constexpr int kWidth = 256, kRows = 65536;
  std::vector<uint8_t> source(static_cast<size_t>(kWidth) * 2 * kRows);
  for (int row = 0; row < kRows; ++row)
    for (int pair = 0; pair < kWidth / 2; ++pair) {
      uint8_t* at = &source[(static_cast<size_t>(row) * kWidth + pair * 2) * 2];
      at[0] = static_cast<uint8_t>(row & 0xff);
      at[1] = static_cast<uint8_t>(pair * 2);
      at[2] = static_cast<uint8_t>(row >> 8);
      at[3] = static_cast<uint8_t>(pair * 2 + 1);
    }
  ExpectSameAsLibyuv(source, kWidth * 2, kWidth, kRows);
}

// Widths past the last whole step of 32 (the 176 pixels of a board's small
// picture among them), padded rows, and odd widths, which go to libyuv.
TEST(UyvyToArgb, GivesLibyuvsPixelsAtEveryRowWidth) {
  std::mt19937 random(22);
  for (int width = 1; width <= 180; ++width) {
    const int sourceStride = width * 2 + 2 * (width % 3) + (width % 2);
    std::vector<uint8_t> source(static_cast<size_t>(sourceStride) * 5);
    for (uint8_t& byte : source) byte = static_cast<uint8_t>(random());
    ExpectSameAsLibyuv(source, sourceStride, width, 5);
  }
}

TEST(UyvyToArgb, RefusesWhatLibyuvRefuses) {
  std::vector<uint8_t> source(64, 0), target(128, 0);
  EXPECT_FALSE(UyvyToArgb(nullptr, 8, target.data(), 16, 4, 4));
  EXPECT_FALSE(UyvyToArgb(source.data(), 8, nullptr, 16, 4, 4));
  EXPECT_FALSE(UyvyToArgb(source.data(), 8, target.data(), 16, 0, 4));
}

}  // namespace
}  // namespace codecs
