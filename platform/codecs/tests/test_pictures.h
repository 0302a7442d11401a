#pragma once
// Asymmetric test pictures: four quadrants of different colours, so that a
// flipped or mirrored picture is told apart from the right one.

#include <cstdint>
#include <vector>

namespace codecs_test {

struct Bgr {
  int b, g, r;
};

// Top-left red, top-right green, bottom-left blue, bottom-right white.
inline Bgr QuadrantColour(int x, int y, int width, int height) {
  const bool right = x >= width / 2;
  const bool bottom = y >= height / 2;
  if (!bottom) return right ? Bgr{0, 255, 0} : Bgr{0, 0, 255};
  return right ? Bgr{255, 255, 255} : Bgr{255, 0, 0};
}

// The picture as 24-bit BGR, bottom row first (or top row first).
inline std::vector<uint8_t> QuadrantPicture(int width, int height, bool bottomUp = true) {
  std::vector<uint8_t> pic(static_cast<size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y) {
    const int row = bottomUp ? height - 1 - y : y;
    for (int x = 0; x < width; ++x) {
      const Bgr c = QuadrantColour(x, y, width, height);
      uint8_t* p = &pic[(static_cast<size_t>(row) * width + x) * 3];
      p[0] = static_cast<uint8_t>(c.b);
      p[1] = static_cast<uint8_t>(c.g);
      p[2] = static_cast<uint8_t>(c.r);
    }
  }
  return pic;
}

// Largest channel difference between a top-down BGR picture and the pattern,
// sampled at the centre of each quadrant.
inline int QuadrantError(const std::vector<uint8_t>& topDown, int width, int height) {
  int worst = 0;
  for (int qy = 0; qy < 2; ++qy)
    for (int qx = 0; qx < 2; ++qx) {
      const int x = width / 4 + qx * width / 2;
      const int y = height / 4 + qy * height / 2;
      const Bgr c = QuadrantColour(x, y, width, height);
      const uint8_t* p = &topDown[(static_cast<size_t>(y) * width + x) * 3];
      const int d[3] = {p[0] - c.b, p[1] - c.g, p[2] - c.r};
      for (int v : d) worst = std::max(worst, v < 0 ? -v : v);
    }
  return worst;
}

}  // namespace codecs_test
