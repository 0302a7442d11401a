// bench_sharedfeed: what publishing a frame in the shared feed costs against a
// plain memcpy of the same bytes (goal: 2 or less), and how long a reader in
// another process takes to see a frame after it was written.
//
// Runs in a temporary system folder of its own.

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/sharedfeed/feed_reader.h"
#include "platform/sharedfeed/feed_writer.h"

using namespace sharedfeed;
using Clock = std::chrono::steady_clock;

namespace {

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Nanoseconds per call of `step` over `rounds` calls, best of five runs.
template <typename Step>
double NanosPerCall(int rounds, Step step) {
  double best = 1e30;
  for (int run = 0; run < 5; ++run) {
    auto start = Clock::now();
    for (int i = 0; i < rounds; ++i) step(i);
    best = std::min(best, Seconds(Clock::now() - start) * 1e9 / rounds);
  }
  return best;
}

struct Case {
  const char* name;
  size_t bytes;
  bool key;
};

double WriterCost(FeedWriter& writer, const Case& c, double* memcpyNanos) {
  std::vector<uint8_t> frame(c.bytes, 0x5A);
  // The reference copies into two alternating buffers, as the slot does.
  std::vector<uint8_t> targets[2] = {std::vector<uint8_t>(c.bytes), std::vector<uint8_t>(c.bytes)};
  int rounds =
      static_cast<int>(std::max<size_t>(200, 400'000'000 / std::max<size_t>(c.bytes, 1) / 10));
  rounds = std::min(rounds, 200000);
  *memcpyNanos = NanosPerCall(rounds, [&](int i) {
    std::memcpy(targets[i & 1].data(), frame.data(), c.bytes);
    asm volatile("" ::"r"(targets[i & 1].data()) : "memory");
  });
  tagLIVE_ENCODE_INFO info{};
  info.codec = 5;
  info.keyFrame = c.key;
  return NanosPerCall(rounds, [&](int i) {
    info.sequence = static_cast<uint32_t>(i);
    writer.WriteEncode(0, info, frame.data(), static_cast<uint32_t>(c.bytes), nullptr, 0);
    writer.WriteEncodeSequence(0, info.sequence);
  });
}

// A reader process spins on the sequence table and reads each new frame;
// the frame carries its write time. Gives the latencies in microseconds.
std::vector<double> ReaderLatencies(const std::filesystem::path& root, FeedWriter& writer,
                                    int frames) {
  int results[2];
  if (::pipe(results) != 0) return {};
  pid_t child = ::fork();
  if (child == 0) {
    FeedReader reader(root);
    std::vector<uint8_t> buffer(1244260);
    std::vector<double> latencies;
    uint32_t last = 0;
    while (static_cast<int>(latencies.size()) < frames) {
      uint32_t sequence = 0;
      if (!reader.ReadEncodeSequences(&sequence, 1) || sequence == last) continue;
      tagLIVE_ENCODE_INFO info{};
      if (!reader.ReadEncode(1, 0, &info, buffer.data(), buffer.size(), nullptr, 0)) continue;
      auto now = Clock::now().time_since_epoch().count();
      int64_t written;
      std::memcpy(&written, buffer.data(), sizeof written);
      latencies.push_back((now - written) / 1000.0);
      last = sequence;
    }
    (void)!::write(results[1], latencies.data(), latencies.size() * sizeof(double));
    ::_exit(0);
  }
  ::close(results[1]);
  ::usleep(200000);  // the reader is up and spinning
  std::vector<uint8_t> frame(20000, 1);
  tagLIVE_ENCODE_INFO info{};
  for (int i = 1; i <= frames; ++i) {
    int64_t now = Clock::now().time_since_epoch().count();
    std::memcpy(frame.data(), &now, sizeof now);
    info.sequence = static_cast<uint32_t>(i);
    writer.WriteEncode(1, info, frame.data(), static_cast<uint32_t>(frame.size()), nullptr, 0);
    writer.WriteEncodeSequence(0, info.sequence);  // camera 0's entry signals the reader
    ::usleep(2000);
  }
  std::vector<double> latencies(frames);
  size_t want = latencies.size() * sizeof(double), got = 0;
  while (got < want) {
    ssize_t n = ::read(results[0], reinterpret_cast<char*>(latencies.data()) + got, want - got);
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  ::close(results[0]);
  ::waitpid(child, nullptr, 0);
  latencies.resize(got / sizeof(double));
  return latencies;
}

}  // namespace

int main() {
  char folder[] = "/tmp/bench-sharedfeed-XXXXXX";
  if (!::mkdtemp(folder)) return 1;
  std::filesystem::path root = folder;
  auto writer = FeedWriter::Open(root);
  if (!writer) {
    std::fprintf(stderr, "bench_sharedfeed: cannot open the feed\n");
    return 1;
  }

  const Case cases[] = {
      {"inter frame 8 KB", 8 * 1024, false},        {"inter frame 40 KB", 40 * 1024, false},
      {"key frame 200 KB", 200 * 1024, true},       {"CIF picture 297 KB", 352 * 288 * 3, false},
      {"D1 picture 1215 KB", 720 * 576 * 3, false},
  };
  std::printf("%-40s %12s %12s %8s\n", "frame", "feed ns", "memcpy ns", "ratio");
  bool met = true;
  for (const Case& c : cases) {
    double reference = 0;
    double cost = WriterCost(*writer, c, &reference);
    double ratio = cost / reference;
    met = met && ratio <= 2.0;
    std::printf("%-40s %12.0f %12.0f %8.2f\n", c.name, cost, reference, ratio);
  }

  auto latencies = ReaderLatencies(root, *writer, 500);
  if (!latencies.empty()) {
    std::sort(latencies.begin(), latencies.end());
    std::printf(
        "reader latency, 20 KB frames, %zu samples: median %.1f us, p99 %.1f us, max %.1f us\n",
        latencies.size(), latencies[latencies.size() / 2], latencies[latencies.size() * 99 / 100],
        latencies.back());
  }
  std::printf("writer goal (ratio <= 2): %s\n", met ? "met" : "NOT met");

  writer.reset();
  std::filesystem::remove_all(root);
  return 0;
}
