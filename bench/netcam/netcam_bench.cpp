// The network camera client (NetLens.so's StreamReader) reading a local
// 704 x 480 MPEG-4 stream: its CPU time per delivered BGR24 picture against
// `ffmpeg -threads 1` decoding the same stream to null, both as whole
// processes, in three turns (goal: 1.3 or less). The client paces a file by
// its time stamps, so a turn lasts as long as the stream; ffmpeg decodes as
// fast as it can.
//
// Each whole cost holds a start-up (linking, opening the source; some
// 100 ms of CPU for the client, 150 ms for ffmpeg) that a longer stream
// spreads thinner, so a ratio of whole costs changes with the length. The
// verdict is the ratio of the costs a further picture adds: each side runs
// a short stream and the long one, and the difference of their CPU times
// over the difference of their pictures leaves the start-ups out. The
// whole costs of the long stream are printed beside it.
//
// usage: bench_netcam [seconds]   (the long stream, default 30; the short one 5 s,
//                                  at 30 pictures a second)
//        bench_netcam --client FILE   (one run of the client: prints its pictures)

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
constexpr int kShortSeconds = 5;
constexpr int kRate = 30;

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

// A 704 x 480 MPEG-4 stream of the length; false when ffmpeg failed.
bool MakeStream(const std::filesystem::path& file, int seconds) {
  const std::string make = "ffmpeg -loglevel error -y -f lavfi -i testsrc=size=704x480:rate=" +
                           std::to_string(kRate) + " -t " + std::to_string(seconds) +
                           " -c:v mpeg4 -q:v 4 -g 30 '" + file.string() + "'";
  return std::system(make.c_str()) == 0;
}

// One whole process's CPU milliseconds and the pictures it delivered.
struct Run {
  double cpuMs = 0;
  int pictures = 0;
};

std::optional<Run> RunFfmpeg(const std::filesystem::path& file, int frames) {
  const double before = ChildrenCpuSeconds();
  if (!Output("ffmpeg -loglevel error -threads 1 -i '" + file.string() + "' -f null -"))
    return std::nullopt;
  return Run{(ChildrenCpuSeconds() - before) * 1e3, frames};
}

std::optional<Run> RunOurs(const std::string& self, const std::filesystem::path& file) {
  const double before = ChildrenCpuSeconds();
  const auto counted = Output("'" + self + "' --client '" + file.string() + "'");
  if (!counted) return std::nullopt;
  return Run{(ChildrenCpuSeconds() - before) * 1e3, std::atoi(counted->c_str())};
}

// Milliseconds a further picture costs: the long run over the short one.
double Added(const Run& shortRun, const Run& longRun) {
  return (longRun.cpuMs - shortRun.cpuMs) / std::max(1, longRun.pictures - shortRun.pictures);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2 && std::strcmp(argv[1], "--client") == 0) return RunClient(argv[2]);
  const int seconds = std::max(kShortSeconds * 2, argc > 1 ? std::atoi(argv[1]) : kDefaultSeconds);
  const std::string stem = (std::filesystem::temp_directory_path() /
                            ("bench-netcam-" + std::to_string(getpid()))).string();
  const std::filesystem::path shortFile = stem + "-short.avi", longFile = stem + "-long.avi";
  if (!MakeStream(shortFile, kShortSeconds) || !MakeStream(longFile, seconds)) {
    std::fprintf(stderr, "bench_netcam: ffmpeg could not make the streams\n");
    return 1;
  }

  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  std::vector<double> ratios, wholeRatios;
  for (int turn = 0; turn < kTurns; ++turn) {
    const auto theirsShort = RunFfmpeg(shortFile, kShortSeconds * kRate);
    const auto theirsLong = RunFfmpeg(longFile, seconds * kRate);
    const auto oursShort = RunOurs(self, shortFile);
    const auto oursLong = RunOurs(self, longFile);
    if (!theirsShort || !theirsLong || !oursShort || !oursLong) return 1;
    const double ours = Added(*oursShort, *oursLong), theirs = Added(*theirsShort, *theirsLong);
    const double oursWhole = oursLong->cpuMs / std::max(1, oursLong->pictures);
    const double theirsWhole = theirsLong->cpuMs / theirsLong->pictures;
    std::printf("turn %d: a further picture: client %.3f ms, ffmpeg %.3f ms; whole %d s "
                "(%d pictures): client %.3f ms a picture, ffmpeg %.3f ms\n",
                turn + 1, ours, theirs, seconds, oursLong->pictures, oursWhole, theirsWhole);
    ratios.push_back(ours / theirs);
    wholeRatios.push_back(oursWhole / theirsWhole);
  }
  std::filesystem::remove(shortFile);
  std::filesystem::remove(longFile);
  bench::PrintSpread("ratio a further picture", bench::SpreadOf(ratios));
  std::printf(" (goal 1.3 or less); ");
  bench::PrintSpread("whole processes", bench::SpreadOf(wholeRatios));
  std::printf("\n");
  return 0;
}
