// bench_sharedfeed: what publishing a frame in the shared feed costs against a
// plain memcpy of the same bytes (goal: 2 or less at every size), and how long
// a reader in another process takes to see a frame after it was written.
//
// The memcpy reference is the best of several placements of its target
// buffer: copies whose buffers sit a few bytes apart modulo a page take a
// slow path of the C library on some processors, which would make the
// reference, not the feed, the thing measured. Each size is measured in
// several turns; the median ratio is held against the goal.
//
// The recorder publishes its 32 cameras' frames in turn, so a camera's two
// buffers of a large frame have left the processor's caches by its next
// frame. The feed is measured that way, and the memcpy reference copies into
// as many buffers in the same order. One camera published over and over,
// whose buffers stay in the caches (which the feed does not expect: it
// writes large frames past them), is printed after it as information.
//
// The latency reader stops at the writer's last frame or at a deadline, so a
// missed frame never hangs the run; missed frames are counted and reported.
//
// Runs in a temporary system folder of its own.

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "bench/support/timing.h"
#include "platform/sharedfeed/feed_reader.h"
#include "platform/sharedfeed/feed_writer.h"

using namespace sharedfeed;
using bench::Clock;

namespace {

constexpr int kTurns = 5;
constexpr int kCameras = 32;
constexpr int kRuns = 3;
constexpr size_t kPage = 4096;

struct Case {
  const char* name;
  size_t bytes;
  bool key;
};

// A page-aligned block with room for `bytes` after `offset`.
struct PlacedBuffer {
  PlacedBuffer(size_t bytes, size_t offset)
      : block(static_cast<uint8_t*>(
            std::aligned_alloc(kPage, (bytes + offset + kPage) / kPage * kPage))),
        data(block + offset) {
    std::memset(data, 0x5A, bytes);
  }
  ~PlacedBuffer() { std::free(block); }
  PlacedBuffer(const PlacedBuffer&) = delete;
  PlacedBuffer& operator=(const PlacedBuffer&) = delete;
  uint8_t* block;
  uint8_t* data;
};

int RoundsFor(size_t bytes) {
  const size_t rounds = std::max<size_t>(200, 40'000'000 / std::max<size_t>(bytes, 1));
  return static_cast<int>(std::min<size_t>(rounds, 200000));
}

// Call i publishes camera i modulo `cameras`, into the first or second of
// its two buffers in turn.
int CameraOf(int i, int cameras) { return i % cameras; }
int BufferOf(int i, int cameras) { return CameraOf(i, cameras) * 2 + (i / cameras) % 2; }

// memcpy into two targets for each camera, as each slot has two buffers,
// at the best of several placements of the targets against the source.
double MemcpyNanos(const Case& c, int cameras) {
  PlacedBuffer source(c.bytes, 0);
  double best = 1e30;
  for (size_t offset : {size_t{0}, size_t{64}, size_t{512}, size_t{2048}}) {
    std::vector<std::unique_ptr<PlacedBuffer>> targets;
    for (int k = 0; k < cameras * 2; ++k)
      targets.push_back(std::make_unique<PlacedBuffer>(c.bytes, offset));
    best = std::min(best, bench::NanosPerCall(RoundsFor(c.bytes), kRuns, [&](int i) {
                      uint8_t* target = targets[static_cast<size_t>(BufferOf(i, cameras))]->data;
                      std::memcpy(target, source.data, c.bytes);
                      asm volatile("" ::"r"(target) : "memory");
                    }));
  }
  return best;
}

double FeedNanos(FeedWriter& writer, const Case& c, int cameras) {
  std::vector<uint8_t> frame(c.bytes, 0x5A);
  tagLIVE_ENCODE_INFO info{};
  info.codec = 5;
  info.keyFrame = c.key;
  return bench::NanosPerCall(RoundsFor(c.bytes), kRuns, [&](int i) {
    const int camera = CameraOf(i, cameras);
    info.sequence = static_cast<uint32_t>(i);
    writer.WriteEncode(camera, info, frame.data(), static_cast<uint32_t>(c.bytes), nullptr, 0);
    writer.WriteEncodeSequence(camera, info.sequence);
  });
}

struct Figures {
  bench::Spread feed, copy, ratio;
};

Figures Measure(FeedWriter& writer, const Case& c, int cameras) {
  std::vector<double> ratios, feed, copy;
  for (int turn = 0; turn < kTurns; ++turn) {
    copy.push_back(MemcpyNanos(c, cameras));
    feed.push_back(FeedNanos(writer, c, cameras));
    ratios.push_back(feed.back() / copy.back());
  }
  return {bench::SpreadOf(feed), bench::SpreadOf(copy), bench::SpreadOf(ratios)};
}

struct Latencies {
  std::vector<double> micros;
  int missed = 0;
  bool complete = false;  // the reader reported before its deadline
};

// A reader process polls the sequence table and reads each new frame; the
// frame carries its write time. It stops at the last frame's sequence or
// at its deadline, whichever comes first, and reports what it saw.
Latencies ReaderLatencies(const std::filesystem::path& root, FeedWriter& writer, int frames) {
  constexpr int kDeadlineSeconds = 20;
  int results[2];
  if (::pipe(results) != 0) return {};
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(results[0]);
    FeedReader reader(root);
    std::vector<uint8_t> buffer(1244260);
    std::vector<double> latencies;
    const auto deadline = Clock::now() + std::chrono::seconds(kDeadlineSeconds);
    uint32_t last = 0;
    while (last < static_cast<uint32_t>(frames) && Clock::now() < deadline) {
      uint32_t sequence = 0;
      if (!reader.ReadEncodeSequences(&sequence, 1) || sequence == last) continue;
      tagLIVE_ENCODE_INFO info{};
      if (!reader.ReadEncode(1, 0, &info, buffer.data(), buffer.size(), nullptr, 0)) continue;
      const auto now = Clock::now().time_since_epoch().count();
      int64_t written;
      std::memcpy(&written, buffer.data(), sizeof written);
      latencies.push_back((now - written) / 1000.0);
      last = info.sequence;
    }
    (void)!::write(results[1], latencies.data(), latencies.size() * sizeof(double));
    ::_exit(0);
  }
  ::close(results[1]);
  ::usleep(200000);  // the reader is up and polling
  std::vector<uint8_t> frame(20000, 1);
  tagLIVE_ENCODE_INFO info{};
  for (int i = 1; i <= frames; ++i) {
    const int64_t now = Clock::now().time_since_epoch().count();
    std::memcpy(frame.data(), &now, sizeof now);
    info.sequence = static_cast<uint32_t>(i);
    writer.WriteEncode(1, info, frame.data(), static_cast<uint32_t>(frame.size()), nullptr, 0);
    writer.WriteEncodeSequence(0, info.sequence);  // camera 0's entry signals the reader
    ::usleep(2000);
  }
  Latencies out;
  out.micros.resize(frames);
  const size_t want = out.micros.size() * sizeof(double);
  size_t got = 0;
  const auto deadline = Clock::now() + std::chrono::seconds(kDeadlineSeconds + 2);
  while (got < want) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    pollfd readable{results[0], POLLIN, 0};
    if (left.count() <= 0 || ::poll(&readable, 1, static_cast<int>(left.count())) <= 0) break;
    const ssize_t n =
        ::read(results[0], reinterpret_cast<char*>(out.micros.data()) + got, want - got);
    if (n <= 0) {
      out.complete = true;  // the reader ended and said all it had
      break;
    }
    got += static_cast<size_t>(n);
  }
  if (got == want) out.complete = true;
  ::close(results[0]);
  if (!out.complete) ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  out.micros.resize(got / sizeof(double));
  out.missed = frames - static_cast<int>(out.micros.size());
  return out;
}

}  // namespace

int main() {
  char folder[] = "/tmp/bench-sharedfeed-XXXXXX";
  if (!::mkdtemp(folder)) return 1;
  const std::filesystem::path root = folder;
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
  // The latency first, while the slot it reads holds no frame of the tables'.
  constexpr int kFrames = 500;
  const Latencies latencies = ReaderLatencies(root, *writer, kFrames);
  auto micros = latencies.micros;
  if (!micros.empty()) {
    std::sort(micros.begin(), micros.end());
    std::printf(
        "reader latency, 20 KB frames, %zu of %d seen: median %.1f us, p99 %.1f us, max %.1f us\n",
        micros.size(), kFrames, micros[micros.size() / 2], micros[micros.size() * 99 / 100],
        micros.back());
  }
  if (latencies.missed > 0)
    std::printf("reader missed %d of %d frames (a later frame replaced them first)\n",
                latencies.missed, kFrames);
  const auto table = [&](int cameras, const char* title) {
    std::printf("%s\n%-22s %10s %10s   ratio over %d turns\n", title, "frame", "feed ns",
                "memcpy ns", kTurns);
    bool met = true;
    for (const Case& c : cases) {
      const Figures figures = Measure(*writer, c, cameras);
      met = met && figures.ratio.median <= 2.0;
      std::printf("%-22s %10.0f %10.0f  ", c.name, figures.feed.median, figures.copy.median);
      bench::PrintSpread("", figures.ratio);
      std::printf("\n");
    }
    return met;
  };
  const bool met =
      table(kCameras, "32 cameras published in turn, as the recorder does (goal 2 or less):");
  std::printf("writer goal (median ratio 2 or less at every size): %s\n", met ? "met" : "NOT met");
  table(1, "information: one camera over and over, its buffers in the caches:");

  writer.reset();
  std::filesystem::remove_all(root);
  if (!latencies.complete || micros.empty()) {
    std::fprintf(stderr, "bench_sharedfeed: the latency reader did not report in time\n");
    return 1;
  }
  return 0;
}
