// The network camera client (NetLens.so's StreamReader) reading a local
// 704 x 480 MPEG-4 stream as a camera sends it: its CPU time per delivered
// BGR24 picture against `ffmpeg -threads 1` decoding the same stream to
// null, both as whole processes (start-up included), in three turns (goal:
// 1.3 or less).
//
// The stream is live: for each reader a local `ffmpeg -re` serves the file's
// pictures at their own rate over loopback TCP (MPEG transport stream), as a
// camera would, and the reader takes them as they come. Beside it, for
// information, the same file read straight from the disk: the client paces a
// file by its time stamps, so ffmpeg is paced too (`-re`).
//
// usage: bench_netcam [seconds]   (the stream's length, default 20, at 30
//                                  pictures a second)
//        bench_netcam --client URL   (one run of the client: prints its pictures)

#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/arguments.h"
#include "bench/support/timing.h"
#include "platform/boards/netlens/stream_reader.h"
#include "platform/boards/netlens_abi.h"

namespace {

constexpr int kTurns = 3;
constexpr int kDefaultSeconds = 20;
constexpr int kRate = 30;

double ChildrenCpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_CHILDREN, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

// The client's process: every picture of the source to a sink that only
// counts, until the source ends.
int RunClient(const char* url) {
  std::atomic<int> pictures{0};
  std::atomic<bool> ended{false};
  netlens::StreamReader reader(url, 60000, [&](const uint8_t* picture, int, int, int, int state) {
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

// A loopback port nobody listens on now.
int FreePort() {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t n = sizeof a;
  const bool bound = ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
                     ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n) == 0;
  ::close(s);
  return bound ? ntohs(a.sin_port) : -1;
}

// True once something listens on the loopback port (read from the kernel's
// table: a probing connection would take the server's one accept).
bool Listening(int port) {
  std::ifstream table("/proc/net/tcp");
  std::string line;
  char wanted[16];
  std::snprintf(wanted, sizeof wanted, ":%04X", port);
  while (std::getline(table, line))
    if (line.find(std::string("0100007F") + wanted) != std::string::npos &&
        line.find(" 0A ") != std::string::npos)
      return true;
  return false;
}

// A camera on loopback: ffmpeg sending the file's pictures at their rate to
// the one reader that connects. Its URL, or none when it did not come up.
// The server runs apart (its shell has ended): its CPU is not a reader's.
std::optional<std::string> ServeLive(const std::filesystem::path& file) {
  const int port = FreePort();
  if (port < 0) return std::nullopt;
  const std::string url = "tcp://127.0.0.1:" + std::to_string(port);
  const std::string serve = "ffmpeg -loglevel error -re -i '" + file.string() +
                            "' -c copy -f mpegts '" + url + "?listen=1' &";
  if (std::system(serve.c_str()) != 0) return std::nullopt;
  for (int i = 0; i < 500; ++i) {
    if (Listening(port)) return url;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return std::nullopt;
}

// One whole process's CPU milliseconds and the pictures it delivered.
struct Run {
  double cpuMs = 0;
  int pictures = 0;
  double perPicture() const { return cpuMs / std::max(1, pictures); }
};

std::optional<Run> RunFfmpeg(const std::string& source, const char* pace, int frames) {
  const double before = ChildrenCpuSeconds();
  if (!Output(std::string("ffmpeg -loglevel error ") + pace + " -threads 1 -i '" + source +
              "' -f null -"))
    return std::nullopt;
  return Run{(ChildrenCpuSeconds() - before) * 1e3, frames};
}

std::optional<Run> RunOurs(const std::string& self, const std::string& source) {
  const double before = ChildrenCpuSeconds();
  const auto counted = Output("'" + self + "' --client '" + source + "'");
  if (!counted) return std::nullopt;
  return Run{(ChildrenCpuSeconds() - before) * 1e3, std::atoi(counted->c_str())};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2 && std::strcmp(argv[1], "--client") == 0) return RunClient(argv[2]);
  const int seconds =
      argc > 1 ? bench::CountArgument("bench_netcam", "seconds", argv[1], 5, 3600) : kDefaultSeconds;
  const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                     ("bench-netcam-" + std::to_string(getpid()) + ".avi");
  if (!MakeStream(file, seconds)) {
    std::fprintf(stderr, "bench_netcam: ffmpeg could not make the stream\n");
    return 1;
  }
  const int frames = seconds * kRate;
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  std::vector<double> live, paced;
  for (int turn = 0; turn < kTurns; ++turn) {
    const auto theirsUrl = ServeLive(file);
    const auto theirs = theirsUrl ? RunFfmpeg(*theirsUrl, "", frames) : std::nullopt;
    const auto oursUrl = ServeLive(file);
    const auto ours = oursUrl ? RunOurs(self, *oursUrl) : std::nullopt;
    const auto theirsFile = RunFfmpeg(file.string(), "-re", frames);
    const auto oursFile = RunOurs(self, file.string());
    if (!theirs || !ours || !theirsFile || !oursFile) {
      std::fprintf(stderr, "bench_netcam: a reader failed\n");
      return 1;
    }
    std::printf("turn %d: live stream: client %.3f ms a picture (%d pictures), ffmpeg %.3f ms; "
                "file at its pace: client %.3f ms (%d pictures), ffmpeg -re %.3f ms\n",
                turn + 1, ours->perPicture(), ours->pictures, theirs->perPicture(),
                oursFile->perPicture(), oursFile->pictures, theirsFile->perPicture());
    live.push_back(ours->perPicture() / theirs->perPicture());
    paced.push_back(oursFile->perPicture() / theirsFile->perPicture());
  }
  std::filesystem::remove(file);
  bench::PrintSpread("live stream, whole processes", bench::SpreadOf(live));
  std::printf(" (goal 1.3 or less); ");
  bench::PrintSpread("file at its pace (information)", bench::SpreadOf(paced));
  std::printf("\n");
  return 0;
}
