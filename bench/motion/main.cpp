// bench_motion: what motion detection of one raw picture (cell means, zone
// test and camera-move check) costs against one vectorised pass that reads
// the same picture's bytes (the least any detector that looks at every byte
// can cost), at 352 x 240 and 704 x 480, 24-bit RGB and the two-byte format.
// Goal: 4 or less, the median of several turns.

#include <cstdint>
#include <cstdio>
#include <vector>

#include "bench/motion/byte_pass.h"
#include "bench/support/timing.h"
#include "recorder/motion/motion_detector.h"

using motion::CMotionDetector;
using motion::kPictureRgb24;
using motion::kPictureYuv422;

int main() {
  constexpr int kTurns = 5;
  constexpr int kRuns = 3;
  struct Case {
    int width, height, format;
    const char* name;
  };
  const Case cases[] = {{352, 240, kPictureRgb24, "352x240 RGB"},
                        {704, 480, kPictureRgb24, "704x480 RGB"},
                        {352, 240, kPictureYuv422, "352x240 2-byte"},
                        {704, 480, kPictureYuv422, "704x480 2-byte"}};
  bool allMet = true;
  std::printf("%-16s %10s %10s   ratio over %d turns (goal 4 or less)\n", "picture", "detect ns",
              "pass ns", kTurns);
  for (const auto& c : cases) {
    const int bpp = c.format == kPictureYuv422 ? 2 : 3;
    const size_t bytes = size_t(c.width) * c.height * bpp;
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
    const int rounds = static_cast<int>(std::max<size_t>(50, 100'000'000 / bytes));
    int found = 0;
    uint64_t sum = 0;
    std::vector<double> detect, pass, ratios;
    for (int turn = 0; turn < kTurns; ++turn) {
      detect.push_back(bench::NanosPerCall(rounds, kRuns, [&](int i) {
        found += detector.DetectPicture(3, 30, pictures[i & 1].data(), bytes);
      }));
      pass.push_back(bench::NanosPerCall(rounds, kRuns, [&](int i) {
        sum += bench::SumBytes(pictures[i & 1].data(), bytes);
      }));
      ratios.push_back(detect.back() / pass.back());
    }
    const bench::Spread ratio = bench::SpreadOf(ratios);
    allMet = allMet && ratio.median <= 4.0;
    std::printf("%-16s %10.0f %10.0f  ", c.name, bench::SpreadOf(detect).median,
                bench::SpreadOf(pass).median);
    bench::PrintSpread("", ratio);
    std::printf("\n");
    if (found < 0 || sum == 1) std::printf("\n");
  }
  std::printf("goal (median 4 or less at every size): %s\n", allMet ? "met" : "missed");
  return 0;
}
