// The network camera's picture conversion: the fast path gives libyuv's
// bytes for every colour and at every size, and writes nothing past the
// picture.

#include "platform/boards/netlens/bgr24_picture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace netlens {
namespace {

struct Picture420 {
  int width, height;
  std::vector<uint8_t> y, u, v;
  Picture420(int w, int h)
      : width(w),
        height(h),
        y(static_cast<size_t>(w) * h),
        u(static_cast<size_t>((w + 1) / 2) * ((h + 1) / 2)),
        v(u.size()) {}
  Planes420 planes() const {
    return {y.data(), width, u.data(), (width + 1) / 2, v.data(), (width + 1) / 2};
  }
};

// Both conversions of the picture, each into a buffer with a guard after it.
void ExpectSameAsLibyuv(const Picture420& p) {
  const size_t bytes = static_cast<size_t>(p.width) * p.height * 3;
  std::vector<uint8_t> fast(bytes + 64, 0xA5), reference(bytes, 0);
  I420ToBgr24BottomUp(p.planes(), p.width, p.height, fast.data());
  I420ToBgr24BottomUpLibyuv(p.planes(), p.width, p.height, reference.data());
  size_t differ = 0, first = bytes;
  for (size_t i = 0; i < bytes; ++i)
    if (fast[i] != reference[i] && differ++ == 0) first = i;
  EXPECT_EQ(differ, 0u) << p.width << " x " << p.height << ", first at byte " << first;
  for (size_t i = bytes; i < fast.size(); ++i) ASSERT_EQ(fast[i], 0xA5) << "written past the end";
}

TEST(Bgr24Picture, EveryBrightnessAndColourGivesLibyuvsBytes) {
  if (!Bgr24FastPathInUse()) GTEST_SKIP() << "no AVX-512 here: libyuv alone converts";
  // 2048 x 2048 colour samples, each under 2 x 2 pixels: every U, V pair
  // 64 times, with 4 different brightnesses each time, so all 2^24 colours.
  Picture420 p(4096, 4096);
  for (int cy = 0; cy < 2048; ++cy)
    for (int cx = 0; cx < 2048; ++cx) {
      const uint32_t sample = static_cast<uint32_t>(cy) * 2048 + cx;
      const size_t c = static_cast<size_t>(cy) * 2048 + cx;
      p.u[c] = static_cast<uint8_t>(sample);
      p.v[c] = static_cast<uint8_t>(sample >> 8);
      const int block = static_cast<int>(sample >> 16) * 4;
      for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx)
          p.y[static_cast<size_t>(2 * cy + dy) * 4096 + 2 * cx + dx] =
              static_cast<uint8_t>(block + 2 * dy + dx);
    }
  ExpectSameAsLibyuv(p);
}

TEST(Bgr24Picture, OddAndPartialSizesGiveLibyuvsBytes) {
  if (!Bgr24FastPathInUse()) GTEST_SKIP() << "no AVX-512 here: libyuv alone converts";
  std::mt19937 random(7);
  const int sizes[][2] = {{1, 1}, {2, 2}, {3, 5}, {63, 3}, {64, 1}, {65, 2},
                          {127, 7}, {129, 4}, {176, 120}, {704, 480}, {721, 3}};
  for (const auto& [w, h] : sizes) {
    Picture420 p(w, h);
    for (auto* plane : {&p.y, &p.u, &p.v})
      for (auto& b : *plane) b = static_cast<uint8_t>(random());
    ExpectSameAsLibyuv(p);
  }
}

}  // namespace
}  // namespace netlens
