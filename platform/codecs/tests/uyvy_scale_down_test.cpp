#include "platform/codecs/uyvy_scale_down.h"

#include <gtest/gtest.h>
#include <libyuv/convert_argb.h>
#include <libyuv/row.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace codecs {
namespace {

constexpr int kStride = 4096, kLeft = 5 * 4;
constexpr uint8_t kAround = 0x5a;

// Random bytes, colours inside and outside what the screen shows.
std::vector<uint8_t> RandomPicture(int width, int height, std::mt19937& random) {
  std::vector<uint8_t> picture(static_cast<size_t>(width) * height * 2);
  for (uint8_t& byte : picture) byte = static_cast<uint8_t>(random());
  return picture;
}

// What the scale promises for target pixel (i, j), in floating point: on
// libyuv's bilinear grid (16.16 steps from each target pixel's centre, the
// top 7 bits of the fraction across and 8 down), the luma and each pixel's
// pair's chroma blended, then libyuv's BT.601 conversion, clipped.
struct Model {
  const std::vector<uint8_t>& picture;
  int width, height, cellWidth, cellHeight;

  double Byte(int x, int y, int plane) const {
    const size_t row = static_cast<size_t>(y) * width * 2;
    return picture[row + (plane == 0 ? 2 * x + 1 : 4 * (x / 2) + (plane == 1 ? 0 : 2))];
  }
  double Blended(int i, int j, int plane) const {
    const int stepX = static_cast<int>((int64_t{width} << 16) / cellWidth);
    const int stepY = static_cast<int>((int64_t{height} << 16) / cellHeight);
    const int x = (stepX >> 1) - 32768 + i * stepX;
    const int y = std::min((stepY >> 1) - 32768 + j * stepY, (height - 1) << 16);
    const double across = ((x >> 9) & 127) / 128.0, down = ((y >> 8) & 255) / 256.0;
    auto row = [&](int at) {
      return Byte(x >> 16, at, plane) * (1 - across) + Byte((x >> 16) + 1, at, plane) * across;
    };
    return down == 0 ? row(y >> 16) : row(y >> 16) * (1 - down) + row((y >> 16) + 1) * down;
  }
  // B, G, R.
  std::array<double, 3> Pixel(int i, int j) const {
    const libyuv::YuvConstants& k = libyuv::kYuvI601Constants;
    const double luma = (Blended(i, j, 0) * 257 * k.kYToRgb[0] / 65536 + k.kYBiasToRgb[0]) / 64;
    const double u = Blended(i, j, 1) - 128, v = Blended(i, j, 2) - 128;
    const std::array<double, 3> pixel = {luma + k.kUVToB[0] * u / 64,
                                         luma - (k.kUVToG[0] * u + k.kUVToG[1] * v) / 64,
                                         luma + k.kUVToR[1] * v / 64};
    std::array<double, 3> clipped;
    for (int c = 0; c < 3; ++c) clipped[c] = std::clamp(pixel[c], 0.0, 255.0);
    return clipped;
  }
};

// A cell scaled into a window of rows 4096 bytes apart, 5 pixels in.
std::vector<uint8_t> OurCell(const std::vector<uint8_t>& picture, int width, int height,
                             int cellWidth, int cellHeight, StreamedRows streamed) {
  std::vector<uint8_t> window(static_cast<size_t>(kStride) * cellHeight, kAround);
  EXPECT_TRUE(ScaleDownUyvyToArgb(picture.data(), width, height, window.data() + kLeft, kStride,
                                  cellWidth, cellHeight, streamed));
  return window;
}

// Scaled into the cells of the split screens, cells whose width takes eight
// pixels a step and others, a picture whose rows do not, with rows streamed
// past the caches and not: every pixel what the model says within rounding,
// the same whichever rows are streamed, opaque, and the
// window left alone around the cell.
TEST(ScaleDownUyvyToArgb, GivesTheBlendedPictureConverted) {
  struct Case {
    int width, height, cellWidth, cellHeight;
  };
  const Case cases[] = {{176, 120, 133, 114}, {176, 120, 136, 115}, {352, 240, 200, 171},
                        {180, 112, 133, 100}, {176, 120, 89, 61},   {170, 120, 97, 61}};
  std::mt19937 random(7);
  for (const Case& c : cases) {
    const std::string name = std::to_string(c.width) + "x" + std::to_string(c.height) + " into " +
                             std::to_string(c.cellWidth) + "x" + std::to_string(c.cellHeight);
    const std::vector<uint8_t> picture = RandomPicture(c.width, c.height, random);
    const Model model{picture, c.width, c.height, c.cellWidth, c.cellHeight};
    const std::vector<uint8_t> got =
        OurCell(picture, c.width, c.height, c.cellWidth, c.cellHeight, {});
    double worst = 0, total = 0;
    for (int j = 0; j < c.cellHeight; ++j) {
      const uint8_t* row = &got[static_cast<size_t>(j) * kStride];
      for (int at = 0; at < kStride; ++at) {
        if (at < kLeft || at >= kLeft + c.cellWidth * 4) {
          ASSERT_EQ(row[at], kAround) << name << ": row " << j << ", byte " << at;
        }
      }
      for (int i = 0; i < c.cellWidth; ++i) {
        const uint8_t* pixel = row + kLeft + i * 4;
        ASSERT_EQ(pixel[3], 255) << name << ": pixel " << i << ", row " << j;
        const std::array<double, 3> want = model.Pixel(i, j);
        for (int b = 0; b < 3; ++b) {
          worst = std::max(worst, std::abs(pixel[b] - want[b]));
          total += std::abs(pixel[b] - want[b]);
        }
      }
    }
    // The rows' blend rounds to a byte (half a level of luma and chroma:
    // up to 1.6 levels of blue), and the conversion truncates (up to one).
    EXPECT_LE(worst, 2.6) << name;
    EXPECT_LE(total / (3.0 * c.cellWidth * c.cellHeight), 0.6) << name;
    for (const StreamedRows streamed : {StreamedRows{0, c.cellHeight}, StreamedRows{14, c.cellHeight - 1}})
      EXPECT_TRUE(OurCell(picture, c.width, c.height, c.cellWidth, c.cellHeight, streamed) == got)
          << name << ", rows " << streamed.from << " to " << streamed.to << " streamed";
  }
}

// A picture of one colour gives that colour as libyuv converts it, for
// black, white, grey and the colour bars' colours at their edges.
TEST(ScaleDownUyvyToArgb, OneColourIsLibyuvsColour) {
  const uint8_t colours[][3] = {{16, 128, 128}, {235, 128, 128}, {126, 128, 128}, {210, 16, 146},
                                {170, 166, 16}, {145, 54, 34},   {106, 202, 222}, {81, 90, 240},
                                {41, 240, 110}, {0, 0, 0},       {255, 255, 255}, {255, 0, 255}};
  for (const auto& colour : colours) {
    const uint8_t y = colour[0], u = colour[1], v = colour[2];
    std::vector<uint8_t> picture;
    for (int pair = 0; pair < 88 * 120; ++pair) picture.insert(picture.end(), {u, y, v, y});
    uint8_t want[8];
    const uint8_t pair[4] = {u, y, v, y};
    libyuv::UYVYToARGB(pair, 4, want, 8, 2, 1);
    const std::vector<uint8_t> got = OurCell(picture, 176, 120, 133, 114, {});
    for (int row = 0; row < 114; ++row)
      for (int x = 0; x < 133; ++x)
        for (int c = 0; c < 4; ++c) {
          const uint8_t byte = got[static_cast<size_t>(row) * kStride + kLeft + x * 4 + c];
          ASSERT_NEAR(byte, want[c], 1) << "Y U V " << int(y) << " " << int(u) << " " << int(v)
                                        << ", byte " << c << " of pixel " << x << ", row " << row;
        }
  }
}

TEST(ScaleDownUyvyToArgb, RefusesWhatItDoesNotTake) {
  std::vector<uint8_t> picture(352 * 240 * 2, 128);
  std::vector<uint8_t> window(static_cast<size_t>(kStride) * 240, kAround);
  struct Case {
    const char* name;
    const uint8_t* picture;
    int width, height, cellWidth, cellHeight;
  };
  const Case cases[] = {
      {"the same size", picture.data(), 176, 120, 176, 120},
      {"as wide", picture.data(), 176, 120, 176, 100},
      {"as high", picture.data(), 176, 120, 133, 120},
      {"larger", picture.data(), 176, 120, 352, 240},
      {"under 8 pixels wide", picture.data(), 176, 120, 7, 100},
      {"an odd width", picture.data(), 175, 120, 133, 100},
      {"less than half as wide", picture.data(), 176, 144, 58, 48},
      {"no picture", nullptr, 176, 120, 133, 114},
  };
  for (const Case& c : cases)
    EXPECT_FALSE(ScaleDownUyvyToArgb(c.picture, c.width, c.height, window.data(), kStride,
                                     c.cellWidth, c.cellHeight))
        << c.name;
  EXPECT_FALSE(ScaleDownUyvyToArgb(picture.data(), 176, 120, nullptr, kStride, 133, 114));
  for (uint8_t byte : window) ASSERT_EQ(byte, kAround);
}

}  // namespace
}  // namespace codecs
