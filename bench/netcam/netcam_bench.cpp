// The network camera client (NetLens.so's StreamReader) reading a local
// 704 x 480 MPEG-4 stream: its CPU time per delivered BGR24 picture against
// `ffmpeg -threads 1` decoding the same stream to null, both as whole
// processes (start-up, linking and the source's opening included), in
// turns. Prints both and their ratio, the median of three turns (goal: 1.3
// or less). The client paces a file by its time stamps, so a turn lasts as
// long as the stream; ffmpeg decodes as fast as it can.
//
// usage: bench_netcam [seconds]   (default 30, at 30 pictures a second)
//        bench_netcam --client FILE   (one turn of the client: prints its pictures)

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "bench/support/timing.h"
#include "platform/boards/netlens/stream_reader.h"
#include "platform/boards/netlens_abi.h"

namespace {

constexpr int kTurns = 3;
constexpr int kDefaultSeconds = 30;

double ChildrenCpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_CHILDREN, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

// The client's process: every picture of the file to a sink that only
// counts, until the source ends.
int RunClient(const char* file) {
  std::atomic<int> pictures{0};
  std::atomic<bool> ended{false};
  netlens::StreamReader reader(file, 60000, [&](const uint8_t* picture, int, int, int, int state) {
    if (picture != nullptr) ++pictures;
    if (state == NETLENS_DISCONNECTED) {
      ended = true;
      ended.notify_one();
    }
  });
  reader.Start();
  ended.wait(false);  // asleep till the end: the client's thread is all that runs
  reader.Stop();
  std::printf("%d\n", pictures.load());
  return 0;
}

// Runs the command; its standard output, or none when it failed.
std::optional<std::string> Output(const std::string& command) {
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return std::nullopt;
  std::string out;
  char buffer[256];
  while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  if (pclose(pipe) != 0) return std::nullopt;
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2 && std::strcmp(argv[1], "--client") == 0) return RunClient(argv[2]);
  const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : kDefaultSeconds;
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("bench-netcam-" + std::to_string(getpid()) + ".avi");
  const std::string make = "ffmpeg -loglevel error -y -f lavfi -i testsrc=size=704x480:rate=30 -t " +
                           std::to_string(seconds) + " -c:v mpeg4 -q:v 4 -g 30 '" + file.string() + "'";
  if (std::system(make.c_str()) != 0) {
    std::fprintf(stderr, "bench_netcam: ffmpeg could not make the stream\n");
    return 1;
  }

  const int frames = seconds * 30;
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  std::vector<double> ratios;
  for (int turn = 0; turn < kTurns; ++turn) {
    // ffmpeg: decode to null, one thread.
    double before = ChildrenCpuSeconds();
    if (!Output("ffmpeg -loglevel error -threads 1 -i '" + file.string() + "' -f null -")) return 1;
    const double theirs = (ChildrenCpuSeconds() - before) * 1e3 / frames;

    before = ChildrenCpuSeconds();
    const auto counted = Output("'" + self + "' --client '" + file.string() + "'");
    if (!counted) return 1;
    const int pictures = std::max(1, std::atoi(counted->c_str()));
    const double ours = (ChildrenCpuSeconds() - before) * 1e3 / pictures;
    std::printf("turn %d: client %d pictures, %.3f ms CPU a picture; ffmpeg %.3f ms a frame\n",
                turn + 1, pictures, ours, theirs);
    ratios.push_back(ours / theirs);
  }
  std::filesystem::remove(file);
  bench::PrintSpread("ratio", bench::SpreadOf(ratios));
  std::printf(" (goal 1.3 or less)\n");
  return 0;
}
