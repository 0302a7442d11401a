#include "platform/codecs/screen_convert.h"

#include <gtest/gtest.h>
#include <libyuv/convert_argb.h>
#include <libyuv/scale_argb.h>

#include <cstdint>
#include <random>
#include <vector>

#include "platform/codecs/tests/without_avx512.h"
#include "platform/codecs/uyvy_scale_down.h"

namespace codecs {
namespace {

// One screen pixel as B, G, R bytes.
struct Bgr {
  int b, g, r;
};

void ExpectNear(const uint8_t* pixel, Bgr want, const char* what) {
  EXPECT_NEAR(pixel[0], want.b, 2) << what;
  EXPECT_NEAR(pixel[1], want.g, 2) << what;
  EXPECT_NEAR(pixel[2], want.r, 2) << what;
}

TEST(ConvertForScreen, ColoursRowOrderAndScaling) {
  // 4 x 2 pictures: top row one colour, bottom row another.
  std::vector<uint8_t> uyvy;
  for (int y = 0; y < 2; ++y)
    for (int pair = 0; pair < 2; ++pair) {
      const uint8_t luma = y == 0 ? 235 : 16;  // white over black
      uyvy.insert(uyvy.end(), {128, luma, 128, luma});
    }
  std::vector<uint8_t> bgrTopDown, bgrBottomUp;
  for (int x = 0; x < 4; ++x) bgrTopDown.insert(bgrTopDown.end(), {255, 0, 0});   // blue
  for (int x = 0; x < 4; ++x) bgrTopDown.insert(bgrTopDown.end(), {0, 0, 255});   // red
  bgrBottomUp.assign(bgrTopDown.begin() + 12, bgrTopDown.end());  // the bottom row first
  bgrBottomUp.insert(bgrBottomUp.end(), bgrTopDown.begin(), bgrTopDown.begin() + 12);

  struct Case {
    const char* name;
    PixelLayout layout;
    const std::vector<uint8_t>* picture;
    int width, height;  // of the screen rows
    Bgr top, bottom;
  };
  const Case cases[] = {
      {"uyvy", PixelLayout::Uyvy, &uyvy, 4, 2, {255, 255, 255}, {0, 0, 0}},
      {"uyvy scaled up", PixelLayout::Uyvy, &uyvy, 8, 8, {255, 255, 255}, {0, 0, 0}},
      {"bgr top down", PixelLayout::Bgr24TopDown, &bgrTopDown, 4, 2, {255, 0, 0}, {0, 0, 255}},
      {"bgr bottom up", PixelLayout::Bgr24BottomUp, &bgrBottomUp, 4, 2, {255, 0, 0}, {0, 0, 255}},
      {"bgr scaled down", PixelLayout::Bgr24TopDown, &bgrTopDown, 2, 2, {255, 0, 0}, {0, 0, 255}},
  };
  for (const Case& c : cases) {
    const int stride = c.width * 4 + 8;  // rows with a gap, as an image may have
    std::vector<uint8_t> rows(static_cast<size_t>(stride) * c.height, 0x55);
    ASSERT_TRUE(ConvertForScreen(c.layout, 4, 2, c.picture->data(), rows.data(), stride, c.width,
                                  c.height))
        << c.name;
    ExpectNear(&rows[0], c.top, c.name);
    ExpectNear(&rows[static_cast<size_t>(c.width - 1) * 4], c.top, c.name);
    ExpectNear(&rows[static_cast<size_t>(stride) * (c.height - 1)], c.bottom, c.name);
    EXPECT_EQ(rows[static_cast<size_t>(c.width) * 4], 0x55) << c.name << ": the gap is kept";
  }
}

// A U Y V Y picture scaled down into a cell of a window: every byte as the
// one-pass scale makes it where that takes the sizes, else as libyuv's
// conversion and bilinear scale make it, with and without AVX-512, for the
// board's pictures into the cells of the split screens, a width its rows do
// not take sixteen pixels a step, a cell under half the picture's width,
// and rows streamed past the caches; the window's bytes around the cell
// are left alone.
TEST(ConvertForScreen, ScaledDownUyvyIsTheOnePassScaleOrLibyuvs) {
  struct Case {
    int width, height, cellWidth, cellHeight;
    StreamedRows streamed;
  };
  const Case cases[] = {{176, 120, 133, 114, {17, 113}}, {176, 120, 132, 115, {}},
                        {352, 240, 200, 171, {16, 170}}, {180, 112, 133, 100, {0, 100}},
                        {176, 144, 58, 48, {}},          {176, 144, 58, 48, {10, 47}}};
  std::mt19937 random(7);
  const auto expectPixels = [&](const char* how) {
    for (const Case& c : cases) {
      std::vector<uint8_t> picture(static_cast<size_t>(c.width) * c.height * 2);
      for (uint8_t& byte : picture) byte = static_cast<uint8_t>(random());
      constexpr int kStride = 4096, kLeft = 5 * 4;
      std::vector<uint8_t> want(static_cast<size_t>(kStride) * c.cellHeight, 0x5a), got(want);
      if (!ScaleDownUyvyToArgb(picture.data(), c.width, c.height, want.data() + kLeft, kStride,
                               c.cellWidth, c.cellHeight)) {
        std::vector<uint8_t> whole(static_cast<size_t>(c.width) * c.height * 4);
        ASSERT_EQ(libyuv::UYVYToARGB(picture.data(), c.width * 2, whole.data(), c.width * 4,
                                     c.width, c.height),
                  0);
        ASSERT_EQ(libyuv::ARGBScale(whole.data(), c.width * 4, c.width, c.height,
                                    want.data() + kLeft, kStride, c.cellWidth, c.cellHeight,
                                    libyuv::kFilterBilinear),
                  0);
      }
      ASSERT_TRUE(ConvertForScreen(PixelLayout::Uyvy, c.width, c.height, picture.data(),
                                   got.data() + kLeft, kStride, c.cellWidth, c.cellHeight,
                                   c.streamed));
      EXPECT_TRUE(want == got) << c.width << "x" << c.height << " into " << c.cellWidth << "x"
                               << c.cellHeight << how;
    }
  };
  expectPixels("");
  const codecs_test::WithoutAvx512 without;
  expectPixels(" without AVX-512");
}

TEST(ConvertForScreen, RefusesWhatItCannotConvert) {
  std::vector<uint8_t> picture(64, 0), rows(64, 0);
  EXPECT_FALSE(ConvertForScreen(PixelLayout::Yuv420p, 4, 2, picture.data(), rows.data(), 16, 4, 2));
  EXPECT_FALSE(ConvertForScreen(PixelLayout::Uyvy, 0, 2, picture.data(), rows.data(), 16, 4, 2));
  EXPECT_FALSE(ConvertForScreen(PixelLayout::Uyvy, 4, 2, picture.data(), rows.data(), 16, 4, 0));
  EXPECT_FALSE(ConvertForScreen(PixelLayout::Uyvy, 4, 2, nullptr, rows.data(), 16, 4, 2));
}

}  // namespace
}  // namespace codecs
