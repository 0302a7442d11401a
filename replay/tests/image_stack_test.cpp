// The image-processing steps on small pictures, borders included: blur,
// sharpen and grey against values worked out by hand, the zoom of a part
// filling the picture, undo rebuilding from the unchanged copy, and the
// brightness steps capped at 255.
#include <gtest/gtest.h>

#include "replay/image_stack.h"

namespace replay {
namespace {

// A picture whose every channel of pixel (x, y) is value(x, y) + channel.
template <typename Value>
PixelPicture Make(int width, int height, Value value) {
  PixelPicture p;
  p.width = width, p.height = height;
  p.bytes.resize(static_cast<size_t>(width * height * 3));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      for (int c = 0; c < 3; ++c) p.pixel(x, y)[c] = static_cast<uint8_t>(value(x, y) + c);
    }
  }
  return p;
}

// 3 x 3, a bright centre of 90 on 0 (channels 0, 1, 2 add their number).
PixelPicture Dot() {
  return Make(3, 3, [](int x, int y) { return x == 1 && y == 1 ? 90 : 0; });
}

TEST(ImageFilters, BlurSharpenAndGreyWithReplicatedEdges) {
  PixelPicture blurred = Dot();
  BoxBlur3(blurred);
  // Every pixel sees the centre once: (90 + 8 x 0) / 9 = 10 on channel 0,
  // channel 2 (2 everywhere, 92 in the centre) 92 + 16 = 108 / 9 = 12.
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 3; ++x) {
      EXPECT_EQ(blurred.pixel(x, y)[0], 10) << x << "," << y;
      EXPECT_EQ(blurred.pixel(x, y)[2], 12) << x << "," << y;
    }
  }
  // A corner replicates itself: (0,0) of a ramp 0 10 20 / 30 40 50 / ...
  PixelPicture ramp = Make(3, 3, [](int x, int y) { return 10 * x + 30 * y; });
  BoxBlur3(ramp);
  // Neighbourhood of (0,0): rows 0,0,30 and columns 0,0,10:
  // (0+0+10)+(0+0+10)+(30+30+40) = 120 / 9 = 13.33 -> 13.
  EXPECT_EQ(ramp.pixel(0, 0)[0], 13);
  EXPECT_EQ(ramp.pixel(1, 1)[0], 40);  // the mean of a linear ramp around its centre

  PixelPicture sharp = Dot();
  Sharpen3(sharp);
  // Centre: 16 x 90 - 0 = 1440 >> 3 = 180; a corner: 16 x 0 - 90 < 0 -> 0.
  // Channel 1, 1 all round and 91 in the centre: (16 x 91 - 8) >> 3 = 181.
  EXPECT_EQ(sharp.pixel(1, 1)[0], 180);
  EXPECT_EQ(sharp.pixel(1, 1)[1], 181);
  EXPECT_EQ(sharp.pixel(0, 0)[0], 0);
  // A flat picture stays as it is, edges included (kernel sum 8).
  PixelPicture flat = Make(4, 2, [](int, int) { return 77; });
  const PixelPicture flatBefore = flat;
  Sharpen3(flat);
  EXPECT_EQ(flat.bytes, flatBefore.bytes);
  // Saturation: a dark pixel beside bright ones.
  PixelPicture bright = Make(3, 1, [](int x, int) { return x == 1 ? 250 : 10; });
  Sharpen3(bright);
  EXPECT_EQ(bright.pixel(1, 0)[0], 255);

  PixelPicture grey = Make(2, 1, [](int x, int) { return 40 * x + 5; });
  GreyFromBlue(grey);
  EXPECT_EQ(grey.pixel(0, 0)[0], 5);
  EXPECT_EQ(grey.pixel(0, 0)[1], 5);
  EXPECT_EQ(grey.pixel(1, 0)[2], 45);
}

TEST(ImageFilters, ZoomOfAPartFillsThePicture) {
  // 704 x 480, the part 160 x 120 at (100, 50) painted 200, the rest 0.
  PixelPicture p = Make(704, 480, [](int x, int y) { return x >= 100 && x < 260 && y >= 50 && y < 170 ? 200 : 0; });
  ASSERT_TRUE(ZoomRect(p, {100, 50, 260, 170}));
  for (int y = 0; y < 480; y += 7) {
    for (int x = 0; x < 704; x += 7) ASSERT_EQ(p.pixel(x, y)[0], 200) << x << "," << y;
  }
  EXPECT_EQ(p.pixel(703, 479)[0], 200);
  // Interpolation between two columns: 0 and 100 stretched over 4 pixels.
  PixelPicture pair = Make(2, 1, [](int x, int) { return 100 * x; });
  PixelPicture wide = Make(4, 1, [](int, int) { return 0; });
  wide.bytes.assign(pair.bytes.begin(), pair.bytes.end());
  wide.bytes.resize(12, 0);
  ASSERT_TRUE(ZoomRect(wide, {0, 0, 2, 1}));
  EXPECT_EQ(wide.pixel(0, 0)[0], 0);
  EXPECT_EQ(wide.pixel(1, 0)[0], 25);
  EXPECT_EQ(wide.pixel(2, 0)[0], 75);
  EXPECT_EQ(wide.pixel(3, 0)[0], 100);
}

TEST(ImageFilters, RefusedZoomRectanglesChangeNothing) {
  const PixelRect refused[] = {{10, 10, 10, 20}, {10, 10, 20, 10}, {20, 10, 10, 20},
                               {-1, 0, 10, 10},  {0, 0, 33, 10},   {0, 0, 10, 25}};
  for (const PixelRect& rect : refused) {
    PixelPicture p = Make(32, 24, [](int x, int y) { return x + y; });
    const PixelPicture before = p;
    EXPECT_FALSE(ZoomRect(p, rect)) << rect.left << "," << rect.top << "," << rect.right << "," << rect.bottom;
    EXPECT_EQ(p.bytes, before.bytes);
  }
}

TEST(ImageStack, UndoReplaysTheRemainingStepsOnTheUnchangedCopy) {
  const PixelPicture original = Make(8, 6, [](int x, int y) { return (x * 37 + y * 71) % 200; });
  CImageStack stack;
  ASSERT_TRUE(stack.Load(original));
  ASSERT_TRUE(stack.Sharpen(true));
  const PixelPicture sharpened = stack.picture();
  ASSERT_NE(sharpened.bytes, original.bytes);
  ASSERT_TRUE(stack.Blur(true));
  ASSERT_NE(stack.picture().bytes, sharpened.bytes);
  ASSERT_TRUE(stack.Undo());
  EXPECT_EQ(stack.picture().bytes, sharpened.bytes);
  ASSERT_TRUE(stack.Undo());
  EXPECT_EQ(stack.picture().bytes, original.bytes);
  EXPECT_FALSE(stack.Undo());  // nothing left

  // Unrecorded steps are not replayed; reset empties the list.
  ASSERT_TRUE(stack.Grey(false));
  ASSERT_TRUE(stack.Blur(true));
  ASSERT_TRUE(stack.Undo());
  EXPECT_EQ(stack.picture().bytes, original.bytes);
  ASSERT_TRUE(stack.Sharpen(true));
  ASSERT_TRUE(stack.Reset());
  EXPECT_TRUE(stack.steps().empty());
  EXPECT_EQ(stack.picture().bytes, original.bytes);
}

TEST(ImageStack, BrightnessStepsFromTheUnchangedPictureCappedAt255) {
  // Blue 100 and 240 (green and red one and two above).
  const PixelPicture original = Make(2, 1, [](int x, int) { return x == 0 ? 100 : 240; });
  CImageStack stack;
  ASSERT_TRUE(stack.Load(original));
  ASSERT_TRUE(stack.Sharpen(true));
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(stack.ChangeBrightness(true));
  EXPECT_EQ(stack.brightness(), 15);
  // 15 % of the blue value on every byte: 100 -> +15, 240 -> +36 capped.
  EXPECT_EQ(stack.picture().pixel(0, 0)[0], 115);
  EXPECT_EQ(stack.picture().pixel(0, 0)[2], 117);
  EXPECT_EQ(stack.picture().pixel(1, 0)[0], 255);
  ASSERT_TRUE(stack.ChangeBrightness(false));
  EXPECT_EQ(stack.picture().pixel(0, 0)[0], 110);
  // Darker than unchanged: -5 % of 100 = -5, clamped at 0 further down.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(stack.ChangeBrightness(false));
  EXPECT_EQ(stack.picture().pixel(0, 0)[0], 95);
  // Brightness is no step: undo rebuilds from the unchanged copy and the steps.
  ASSERT_TRUE(stack.Undo());
  EXPECT_EQ(stack.picture().bytes, original.bytes);
}

TEST(ImageStack, RefusesEmptyAndOversizedPicturesAndWorksOnNothing) {
  CImageStack stack;
  EXPECT_FALSE(stack.Sharpen(true));
  EXPECT_FALSE(stack.ChangeBrightness(true));
  EXPECT_FALSE(stack.Reset());
  EXPECT_FALSE(stack.Load(PixelPicture{}));
  // 784 x 720 x 3 is the largest copy; one row more is refused.
  EXPECT_TRUE(stack.Load(Make(784, 720, [](int, int) { return 1; })));
  EXPECT_FALSE(stack.Load(Make(784, 721, [](int, int) { return 1; })));
  EXPECT_FALSE(stack.loaded());
  EXPECT_FALSE(stack.Blur(true));
  EXPECT_TRUE(stack.steps().empty());
}

}  // namespace
}  // namespace replay
