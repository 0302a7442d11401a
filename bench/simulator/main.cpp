// bench_simulator: the simulated capture board's own CPU time with 16
// cameras capturing and the preview of split 16 drawn, with motion (the
// board's motion data and the patch in its pictures) in every camera against
// none. Turns of each, in alternation, the given seconds each; the medians'
// ratio is printed (goal: 1.10 or less). The loops with the patch are
// rendered when motion is set, before a turn's measurement starts.
// Usage: bench_simulator [seconds a turn, default 5] [turns, default 3]

#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/arguments.h"
#include "bench/support/timing.h"
#include "common/config/config_store.h"
#include "platform/boards/capture_board.h"
#include "platform/boards/m4sim_client.h"
#include "platform/win/paths.h"
#include "recorder/board_settings.h"
#include "recorder/first_run.h"

namespace fs = std::filesystem;

namespace {

constexpr int kCameras = 16;

std::atomic<uint64_t> pictures{0};

bool SetMotion(bool on) {
  for (int camera = 1; camera <= kCameras; ++camera) {
    const std::string command = "motion " + std::to_string(camera) + (on ? " 20 20 60 40" : " off");
    std::string reply;
    if (!boards::SimControlRequest(boards::SimControlSocketPath(), command, reply) ||
        reply.rfind("OK", 0) != 0) {
      std::fprintf(stderr, "bench_simulator: %s: %s\n", command.c_str(), reply.c_str());
      return false;
    }
  }
  return true;
}

// CPU seconds per delivered picture over one turn.
double Turn(int seconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // settle after the change
  const uint64_t before = pictures.load();
  const double cpu = bench::CpuSeconds();
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  const double used = bench::CpuSeconds() - cpu;
  const uint64_t delivered = pictures.load() - before;
  return delivered > 0 ? used / static_cast<double>(delivered) : -1;
}


}  // namespace

int main(int argc, char** argv) {
  const int seconds =
      argc > 1 ? bench::CountArgument("bench_simulator", "seconds", argv[1], 1, 3600) : 5;
  const int turns = argc > 2 ? bench::CountArgument("bench_simulator", "turns", argv[2], 1, 100) : 3;
  std::string pattern = (fs::temp_directory_path() / "bench-simulator-XXXXXX").string();
  const fs::path root = ::mkdtemp(pattern.data());
  ::setenv("DVR_ROOT", root.c_str(), 1);
  win::ResetPathCache();
  if (recorder::PrepareSystemFolder({.cameras = kCameras}, "bench") !=
      recorder::FirstRunResult::kCreated) {
    std::fprintf(stderr, "bench_simulator: cannot prepare %s\n", root.c_str());
    return 1;
  }
  dvr::config::CConfigStore config;
  config.Load();
  const auto& s = *config.GetSystemRecord();
  boards::CCaptureBoard board([](std::string_view) {}, win::ProgramFolder().parent_path() / "bin");
  if (board.Open(
          s.boardType, s.imageFormat, s.videoStandard, s.overlayBoard, s.speakOut, kCameras,
          recorder::BoardSettingsOf(config.GetCameraRecords(), kCameras), nullptr,
          +[](void*, tagM4_PREVIEW_FRAME*) {},
          +[](void*, tagM4_ENCODE_FRAME* f) {
            if (f->kind <= M4_KIND_INTER_FRAME && f->length > 0) ++pictures;
          }) != 1) {
    std::fprintf(stderr, "bench_simulator: the simulated board does not open\n");
    return 1;
  }
  board.SetPreviewSplitAndStartCh(16, 0);
  board.StartPreview(0);
  board.StartCapture(-1);
  std::vector<double> still, moving;
  bool ok = true;
  for (int t = 0; t < turns && ok; ++t) {
    ok = SetMotion(false);
    still.push_back(Turn(seconds));
    ok = ok && SetMotion(true);
    moving.push_back(Turn(seconds));
  }
  board.StopPreview(nullptr);
  board.StopCapture(-1);
  board.Close();
  std::error_code ec;
  fs::remove_all(root, ec);
  if (!ok || bench::SpreadOf(still).median <= 0 || bench::SpreadOf(moving).median <= 0) return 1;
  const double ratio = bench::SpreadOf(moving).median / bench::SpreadOf(still).median;
  std::printf(
      "simulated board, %d cameras and split 16: %.1f us a picture without motion, "
      "%.1f us with motion in every camera: ratio %.3f (goal 1.10 or less)\n",
      kCameras, bench::SpreadOf(still).median * 1e6, bench::SpreadOf(moving).median * 1e6, ratio);
  return ratio <= 1.10 ? 0 : 2;
}
