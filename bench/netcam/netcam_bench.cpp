// The network camera client (NetLens.so's StreamReader) reading a local
// 704 x 480 MPEG-4 stream: its CPU time per delivered BGR24 picture against
// `ffmpeg -threads 1` decoding the same stream to null, in one run. Prints
// both and their ratio, the median of three turns (goal: 1.3 or less). The client paces a file by its
// time stamps, so the run lasts as long as the stream. ffmpeg's figure holds
// its start-up (some 80 ms of CPU), ours only the reading: over a longer
// stream ffmpeg's figure falls and the ratio grows.
//
// usage: bench_netcam [seconds]   (default 10, at 30 pictures a second)

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/timing.h"
#include "platform/boards/netlens/stream_reader.h"
#include "platform/boards/netlens_abi.h"

namespace {

constexpr int kTurns = 3;

double ChildrenCpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_CHILDREN, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("bench-netcam-" + std::to_string(getpid()) + ".avi");
  const std::string make = "ffmpeg -loglevel error -y -f lavfi -i testsrc=size=704x480:rate=30 -t " +
                           std::to_string(seconds) + " -c:v mpeg4 -q:v 4 -g 30 '" + file.string() + "'";
  if (std::system(make.c_str()) != 0) {
    std::fprintf(stderr, "bench_netcam: ffmpeg could not make the stream\n");
    return 1;
  }

  const int frames = seconds * 30;
  std::vector<double> ratios;
  double ours = 0, theirs = 0;
  for (int turn = 0; turn < kTurns; ++turn) {
    // ffmpeg: decode to null, one thread.
    const double childBefore = ChildrenCpuSeconds();
    const std::string decode =
        "ffmpeg -loglevel error -threads 1 -i '" + file.string() + "' -f null - ";
    if (std::system(decode.c_str()) != 0) return 1;
    theirs = (ChildrenCpuSeconds() - childBefore) * 1e3 / frames;

    // The client: every picture to a sink that only counts.
    std::atomic<int> pictures{0};
    std::atomic<bool> ended{false};
    const double before = bench::CpuSeconds();
    netlens::StreamReader reader(file.string(), 60000,
                                 [&](const uint8_t* picture, int, int, int, int state) {
                                   if (picture != nullptr) ++pictures;
                                   if (state == NETLENS_DISCONNECTED) {
                                     ended = true;
                                     ended.notify_one();
                                   }
                                 });
    reader.Start();
    ended.wait(false);  // asleep till the end: the client's threads are all that run
    reader.Stop();
    ours = (bench::CpuSeconds() - before) * 1e3 / std::max(1, pictures.load());
    std::printf("turn %d: client %d pictures, %.3f ms CPU a picture; ffmpeg %.3f ms a frame\n",
                turn + 1, pictures.load(), ours, theirs);
    ratios.push_back(ours / theirs);
  }
  std::filesystem::remove(file);
  bench::PrintSpread("ratio", bench::SpreadOf(ratios));
  std::printf(" (goal 1.3 or less)\n");
  return 0;
}
