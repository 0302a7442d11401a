#include "platform/codecs/screen_convert.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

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

TEST(ConvertForScreen, RefusesWhatItCannotConvert) {
  std::vector<uint8_t> picture(64, 0), rows(64, 0);
  EXPECT_FALSE(ConvertForScreen(PixelLayout::Yuv420p, 4, 2, picture.data(), rows.data(), 16, 4, 2));
  EXPECT_FALSE(ConvertForScreen(PixelLayout::Uyvy, 0, 2, picture.data(), rows.data(), 16, 4, 2));
  EXPECT_FALSE(ConvertForScreen(PixelLayout::Uyvy, 4, 2, picture.data(), rows.data(), 16, 4, 0));
  EXPECT_FALSE(ConvertForScreen(PixelLayout::Uyvy, 4, 2, nullptr, rows.data(), 16, 4, 2));
}

}  // namespace
}  // namespace codecs
