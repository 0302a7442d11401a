// bench_motion: what motion detection of one raw picture (cell means, zone
// test and camera-move check) costs against one plain pass that reads the
// same picture's bytes, at 352 x 240 and 704 x 480, 24-bit RGB and the
// two-byte format. Goal: 4 or less.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "recorder/motion/motion_detector.h"

using Clock = std::chrono::steady_clock;

namespace {

template <typename Step>
double NanosPerCall(int rounds, Step step) {
  double best = 1e30;
  for (int run = 0; run < 7; ++run) {
    auto start = Clock::now();
    for (int i = 0; i < rounds; ++i) step(i);
    best = std::min(best,
                    std::chrono::duration<double>(Clock::now() - start).count() * 1e9 / rounds);
  }
  return best;
}

}  // namespace

int main() {
  struct Case { int width, height, format; const char* name; };
  const Case cases[] = {{352, 240, kPictureRgb24, "352x240 RGB"},
                        {704, 480, kPictureRgb24, "704x480 RGB"},
                        {352, 240, kPictureYuv422, "352x240 2-byte"},
                        {704, 480, kPictureYuv422, "704x480 2-byte"}};
  bool allMet = true;
  std::printf("%-16s %12s %12s %8s\n", "picture", "detect ns", "read ns", "ratio");
  for (const auto& c : cases) {
    int bpp = c.format == kPictureYuv422 ? 2 : 3;
    size_t bytes = size_t(c.width) * c.height * bpp;
    // Two pictures that differ a little everywhere, so the zone test runs in
    // full without finding motion.
    std::vector<uint8_t> pictures[2] = {std::vector<uint8_t>(bytes), std::vector<uint8_t>(bytes)};
    for (size_t i = 0; i < bytes; ++i) {
      pictures[0][i] = static_cast<uint8_t>((i * 7) & 0x7F);
      pictures[1][i] = static_cast<uint8_t>(((i * 7) & 0x7F) + 1);
    }
    dvr::config::tagCAMERA_CONFIG camera;
    camera.mdBaseWidth = 352;
    camera.mdBaseHeight = 240;
    camera.mdCompare = 1;
    camera.mdValue = 20;
    camera.mdPercent = 50;
    CMotionDetector detector(&camera);
    detector.Configure(0, c.format, c.width, c.height);
    int rounds = static_cast<int>(std::max<size_t>(50, 200'000'000 / bytes));
    int found = 0;
    double detect = NanosPerCall(rounds, [&](int i) {
      found += detector.DetectPicture(3, 30, pictures[i & 1].data(), bytes);
    });
    uint64_t sum = 0;
    double read = NanosPerCall(rounds, [&](int i) {
      const uint8_t* p = pictures[i & 1].data();
      uint32_t s = 0;
      for (size_t k = 0; k < bytes; ++k) s += p[k];
      sum += s;
      asm volatile("" ::"r"(p) : "memory");
    });
    double ratio = detect / read;
    allMet = allMet && ratio <= 4.0;
    std::printf("%-16s %12.0f %12.0f %8.2f%s\n", c.name, detect, read, ratio,
                ratio <= 4.0 ? "" : "  (goal 4)");
    if (found < 0 || sum == 1) std::printf("\n");
  }
  std::printf("goal (4 or less): %s\n", allMet ? "met" : "missed");
  return 0;
}
