#include "platform/codecs/argb_scaler.h"

#include <gtest/gtest.h>
#include <libyuv/scale_argb.h>

#include <cstdint>
#include <random>
#include <vector>

#include "platform/codecs/tests/without_avx512.h"

namespace codecs {
namespace {

struct Size {
  int width, height;
};

// Where the target lies: its rows' stride (0: just past its pixels), its
// first pixel's place in them, the rows streamed past the caches.
struct Placing {
  int stride = 0, left = 0;
  StreamedRows streamed{};
};

// Every byte of the target as ARGBScale makes it with its bilinear filter,
// the bytes beyond each row's pixels left alone.
void ExpectSameAsLibyuv(Size from, Size to, std::mt19937& random, Placing placing = {}) {
  const int sourceStride = from.width * 4 + 12;
  std::vector<uint8_t> source(static_cast<size_t>(sourceStride) * from.height);
  for (uint8_t& byte : source) byte = static_cast<uint8_t>(random());
  const int stride = placing.stride ? placing.stride : to.width * 4 + 20;
  std::vector<uint8_t> want(static_cast<size_t>(stride) * to.height, 0x5a);
  std::vector<uint8_t> got(want);
  const size_t left = static_cast<size_t>(placing.left) * 4;
  ASSERT_EQ(libyuv::ARGBScale(source.data(), sourceStride, from.width, from.height,
                              want.data() + left, stride, to.width, to.height,
                              libyuv::kFilterBilinear),
            0);
  ASSERT_TRUE(ScaleArgbBilinear(source.data(), sourceStride, from.width, from.height,
                                got.data() + left, stride, to.width, to.height, placing.streamed));
  for (size_t i = 0; i < want.size(); ++i)
    if (want[i] != got[i]) {
      ADD_FAILURE() << from.width << "x" << from.height << " to " << to.width << "x" << to.height
                    << ": byte " << i % stride << " of row " << i / stride << " is "
                    << int(got[i]) << ", libyuv " << int(want[i]);
      return;
    }
}

// The cells of the split screens (board pictures of 176 x 120 and 352 x 240
// into cells of 33, 16, 9 and 4), halves, thirds, odd sizes, upscaling and
// the same size: the picture never differs from libyuv's.
TEST(ScaleArgbBilinear, GivesLibyuvsPixels) {
  std::mt19937 random(20);
  const std::pair<Size, Size> cases[] = {
      {{176, 120}, {133, 114}}, {{352, 240}, {200, 171}}, {{352, 240}, {266, 228}},
      {{352, 240}, {400, 343}}, {{704, 480}, {400, 343}}, {{176, 144}, {88, 72}},
      {{176, 144}, {58, 48}},   {{176, 120}, {175, 119}}, {{176, 120}, {176, 120}},
      {{176, 120}, {133, 120}}, {{9, 7}, {8, 6}},          {{2, 2}, {1, 1}},
      {{17, 5}, {3, 2}},        {{1000, 3}, {7, 2}},       {{88, 60}, {176, 120}},
  };
  for (const auto& [from, to] : cases) ExpectSameAsLibyuv(from, to, random);
  for (int turn = 0; turn < 200; ++turn) {
    const Size from{2 + int(random() % 400), 2 + int(random() % 300)};
    const Size to{1 + int(random() % from.width), 1 + int(random() % from.height)};
    ExpectSameAsLibyuv(from, to, random);
  }
}

// Rows whose last pixels fall past the last whole step of 8 or 16 (the
// 133 pixels of a split-33 cell among them), at several scales: those pixels
// come out as libyuv makes them too.
TEST(ScaleArgbBilinear, GivesLibyuvsPixelsAtTheEndOfEveryRowWidth) {
  std::mt19937 random(21);
  for (int width = 1; width <= 150; ++width)
    for (const int sourceWidth : {width + 1, width * 4 / 3 + 1, width * 2 + 3})
      ExpectSameAsLibyuv({sourceWidth, 9}, {width, 5}, random);
}

// The cells of a split screen in turn, a pixel apart where the window does
// not divide evenly, and more scales than the scaler keeps tables for: each
// picture scaled with its own cell's columns.
TEST(ScaleArgbBilinear, GivesLibyuvsPixelsForCellsOfDifferentSizesInTurn) {
  std::mt19937 random(23);
  for (int round = 0; round < 2; ++round)
    for (const Size cell : {Size{133, 115}, Size{133, 115}, Size{134, 115}, Size{134, 114},
                            Size{97, 80}, Size{133, 115}, Size{60, 50}, Size{150, 100},
                            Size{134, 115}})
      ExpectSameAsLibyuv({176, 120}, cell, random);
}

// A cell anywhere in a window's rows (its first pixel in any place of a
// 64-byte line, its last at a line's end or not), its rows streamed past the
// caches in part, in whole or not at all: the same pixels, and the window's
// other pixels left alone.
TEST(ScaleArgbBilinear, GivesLibyuvsPixelsInStreamedRows) {
  std::mt19937 random(24);
  const StreamedRows streams[] = {{0, 115}, {17, 114}, {0, 1}, {114, 115}, {115, 115}, {50, 40}};
  for (const StreamedRows streamed : streams)
    for (int left = 0; left < 20; ++left)
      ExpectSameAsLibyuv({176, 120}, {133, 115}, random, {4096, left, streamed});
  // A row ending on a line's end, and rows of less than two lines.
  for (const Size cell : {Size{112, 80}, Size{16, 10}, Size{20, 10}, Size{5, 3}})
    ExpectSameAsLibyuv({176, 120}, cell, random, {1024 * 4, 0, {0, cell.height}});
}

// A processor with AVX2 but not AVX-512 blends each source row pair whole
// and filters its columns eight pixels a step: the cells, every row width's
// end and cells placed anywhere in a window give libyuv's pixels there too.
TEST(ScaleArgbBilinear, GivesLibyuvsPixelsWithoutAvx512) {
  const codecs_test::WithoutAvx512 without;
  std::mt19937 random(25);
  for (const auto& [from, to] : {std::pair<Size, Size>{{176, 120}, {133, 114}},
                                 {{352, 240}, {200, 171}},
                                 {{352, 240}, {266, 228}},
                                 {{176, 144}, {58, 48}}})
    ExpectSameAsLibyuv(from, to, random);
  for (int width = 1; width <= 40; ++width)
    for (const int sourceWidth : {width + 1, width * 4 / 3 + 1, width * 2 + 3})
      ExpectSameAsLibyuv({sourceWidth, 9}, {width, 5}, random);
  for (const StreamedRows streamed : {StreamedRows{0, 115}, StreamedRows{17, 114}})
    for (int left = 0; left < 20; ++left)
      ExpectSameAsLibyuv({176, 120}, {133, 115}, random, {4096, left, streamed});
}

TEST(ScaleArgbBilinear, RefusesWhatLibyuvRefuses) {
  std::vector<uint8_t> source(64, 0), target(64, 0);
  EXPECT_FALSE(ScaleArgbBilinear(nullptr, 16, 4, 4, target.data(), 8, 2, 2));
  EXPECT_FALSE(ScaleArgbBilinear(source.data(), 16, 4, 4, nullptr, 8, 2, 2));
  EXPECT_FALSE(ScaleArgbBilinear(source.data(), 16, 4, 4, target.data(), 8, 0, 2));
  EXPECT_FALSE(ScaleArgbBilinear(source.data(), 16, 0, 4, target.data(), 8, 2, 2));
}

}  // namespace
}  // namespace codecs
