// bench_captioner: what burning a three-line text into a 704 x 480 24-bit
// picture costs (as it happens on the capture threads, the same text on
// every picture) against one memcpy of that picture, in one run. Goal: 3 or
// less, the median of several turns.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include <QGuiApplication>

#include "bench/support/timing.h"
#include "platform/captioner/captioner.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  constexpr int kWidth = 704, kHeight = 480, kTurns = 5, kRuns = 3, kRounds = 2000;
  const size_t bytes = size_t(kWidth) * kHeight * 3;
  std::vector<uint8_t> pictures[2] = {std::vector<uint8_t>(bytes, 0x40),
                                      std::vector<uint8_t>(bytes, 0x41)};
  std::vector<uint8_t> copy(bytes);
  win::LOGFONTA font{};
  font.lfHeight = -20;
  font.lfWeight = 700;
  captioner::CCaptioner cap;
  cap.SetFont(font);
  cap.SetColor(0x00FFFFFF);
  cap.SetPosition(10, 10);
  const char* text = "COFFEE 2.50\nSANDWICH 10.00\nTOTAL 12.50";
  int drawn = 0;
  std::vector<double> burn, pass, ratios;
  for (int turn = 0; turn < kTurns; ++turn) {
    burn.push_back(bench::NanosPerCall(kRounds, kRuns, [&](int i) {
      drawn += cap.InsertText(pictures[i & 1].data(), captioner::kPictureBgr24, kWidth, kHeight,
                              static_cast<uint32_t>(bytes), text, nullptr, nullptr);
    }));
    pass.push_back(bench::NanosPerCall(kRounds, kRuns, [&](int i) {
      std::memcpy(copy.data(), pictures[i & 1].data(), bytes);
    }));
    ratios.push_back(burn.back() / pass.back());
  }
  const bench::Spread ratio = bench::SpreadOf(ratios);
  std::printf("%-16s %10s %10s   ratio over %d turns (goal 3 or less)\n", "picture", "burn ns",
              "memcpy ns", kTurns);
  std::printf("%-16s %10.0f %10.0f  ", "704x480 RGB", bench::SpreadOf(burn).median,
              bench::SpreadOf(pass).median);
  bench::PrintSpread("", ratio);
  std::printf("\n");
  if (drawn == 0 || copy[0] == 1) std::printf("nothing drawn\n");
  std::printf("goal (median 3 or less): %s\n", ratio.median <= 3.0 ? "met" : "missed");
  return 0;
}
