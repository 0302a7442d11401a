// The quarters of the board's quad picture, in both preview formats.
#include <gtest/gtest.h>

#include "recorder/quad_picture.h"

namespace recorder {
namespace {

// A picture whose every byte tells the screen quarter it shows (1..4).
std::vector<uint8_t> QuadOf(int width, int height, int format) {
  const int pixel = PreviewPixelBytes(format);
  std::vector<uint8_t> picture(static_cast<size_t>(width) * height * pixel);
  for (int row = 0; row < height; ++row) {
    // BGR pictures are stored bottom row first, so memory row 0 of a 480-row picture is screen row
    // 479 and belongs to the lower quarters; UYVY rows are already in screen order.
    const int screenRow = format == kPreviewBgr24 ? height - 1 - row : row;
    for (int x = 0; x < width * pixel; ++x) {
      // Screen row 300, pixel 400 of a 704 x 480 picture gives 2 + 1 = 3, stored as 4.
      const int quarter = (screenRow >= height / 2 ? 2 : 0) + (x / pixel >= width / 2 ? 1 : 0);
      picture[static_cast<size_t>(row) * width * pixel + x] = static_cast<uint8_t>(quarter + 1);
    }
  }
  return picture;
}

TEST(RecorderQuadPicture, EachQuarterHoldsOnlyItsCamera) {
  for (int format : {kPreviewBgr24, kPreviewUyvy}) {
    SCOPED_TRACE(format);
    const std::vector<uint8_t> quad = QuadOf(704, 480, format);
    for (int quarter = 0; quarter < 4; ++quarter) {
      std::vector<uint8_t> part;
      ASSERT_TRUE(CutQuarter(quad.data(), static_cast<uint32_t>(quad.size()), 704, 480, format,
                             quarter, &part));
      // The size is checked before the count, since an empty part would pass the count with 0
      // equal to 0.
      ASSERT_EQ(part.size(), size_t(352) * 240 * PreviewPixelBytes(format));
      EXPECT_EQ(std::count(part.begin(), part.end(), quarter + 1), std::ptrdiff_t(part.size()));
    }
  }
}

TEST(RecorderQuadPicture, ShortOrOddPicturesAreRefused) {
  const std::vector<uint8_t> quad = QuadOf(704, 480, kPreviewUyvy);
  std::vector<uint8_t> part;
  EXPECT_FALSE(CutQuarter(quad.data(), uint32_t(quad.size() - 1), 704, 480, kPreviewUyvy, 0, &part));
  // The buffer is large enough for 702 x 480, so the size is not the reason for this refusal: half
  // of 702 is 351, which would split a UYVY pixel pair.
  EXPECT_FALSE(CutQuarter(quad.data(), uint32_t(quad.size()), 702, 480, kPreviewUyvy, 0, &part));
  EXPECT_FALSE(CutQuarter(quad.data(), uint32_t(quad.size()), 704, 480, kPreviewUyvy, 4, &part));
  EXPECT_FALSE(CutQuarter(nullptr, 0, 704, 480, kPreviewUyvy, 0, &part));
}

}  // namespace
}  // namespace recorder
