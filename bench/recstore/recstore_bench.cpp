// Speed of the recorded-video database against plain file I/O, measured in
// the same run on the same folder:
//  (a) bytes per second through SaveImageToDB for 32 cameras x 30 frames/s
//      (key frames of ~20 KB every 30 frames, ~4 KB between) over bytes per
//      second of writing the same bytes to a file gathered into 512 KiB
//      writes (the goal), and frame by frame. Neither waits for the disk:
//      the store's syncs are its flusher's, and count only where the writer
//      waits for them. Made durable, both sides: the store up to its close
//      (which syncs) against the 512 KiB writes synced at the end of every
//      volume's worth of bytes and at the end. As information, the 512 KiB
//      writes into a file whose blocks were taken first, as the store takes
//      a volume's, and the store into one volume that holds the whole run
//      (what its volume changes cost);
//  (b) MoveFirstPosition to a random second of a 24-hour, 16-camera database
//      plus reading that frame's key frame, over one pread of a frame of that
//      size from the same volumes; the same over 32 cameras' recordings
//      interleaved at 30 frames a second;
//  (c) the cost of the syncs that bound a power cut's loss: 32 cameras x 30
//      frames/s at their real pace over 16 MiB volumes (a volume change
//      every few seconds), the time spent in SaveImageToDB per second of
//      recording and its slowest call, with the store's sync every second
//      against no sync until the end.
// Usage: recstore_bench [seconds of recording for (a), default 30]
//                       [frames per second per camera for (b), default 1]
//                       [seconds of paced recording for (c), default 10]
//                       [seconds of 32 interleaved cameras for (b), default 180]
// The database lives in $DVR_ROOT when set, else in a temporary folder.

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/arguments.h"
#include "platform/recstore/mp4db.h"
#include "platform/recstore/time_util.h"
#include "platform/win/paths.h"

namespace fs = std::filesystem;
using namespace recstore;
using Clock = std::chrono::steady_clock;

namespace {

double Seconds(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

struct Frame {
  int camera;
  bool key;
  uint32_t length;
  uint32_t offset;  // into the byte pool
};

// The frames of `seconds` of recording, camera after camera within each
// frame interval, as capture threads deliver them.
std::vector<Frame> MakeFrames(int cameras, int fps, int seconds, int gop, uint32_t keyBytes,
                              uint32_t deltaBytes, uint32_t pool, std::mt19937& random) {
  std::vector<Frame> frames;
  std::uniform_int_distribution<int> jitter(-10, 10);
  std::uniform_int_distribution<uint32_t> at(0, pool - 64 * 1024);
  for (int i = 0; i < fps * seconds; ++i)
    for (int c = 0; c < cameras; ++c) {
      bool key = i % gop == 0;
      uint32_t base = key ? keyBytes : deltaBytes;
      frames.push_back({c, key, uint32_t(int(base) + int(base) * jitter(random) / 100), at(random)});
    }
  return frames;
}

SYSTEMTIME TimeOf(const SYSTEMTIME& start, int index, int fps) {
  SYSTEMTIME t = start;
  int ms = index * 1000 / fps;
  int secs = ms / 1000;
  t.wMilliseconds = uint16_t(ms % 1000);
  t.wSecond = uint16_t(secs % 60);
  t.wMinute = uint16_t(secs / 60 % 60);
  t.wHour = uint16_t(secs / 3600 % 24);
  return t;
}

constexpr uint32_t kPacedVolumeBytes = 16u << 20;

struct PacedCost {
  double msPerSecond;  // time inside SaveImageToDB per second of recording
  double worstMs;      // the slowest call
};

// Frames handed over at their real pace, as capture threads deliver them.
PacedCost PacedRecording(const std::vector<Frame>& frames, const std::vector<uint8_t>& pool,
                         int cameras, int fps, uint32_t syncIntervalMs) {
  CMP4DB db;
  StoreOptions o;
  o.drives = "D";
  o.slotsPerDisk = 64;
  o.volumeBytes = kPacedVolumeBytes;  // volume changes within the run
  o.syncIntervalMs = syncIntervalMs;
  db.SetStoreOptions(o);
  if (db.CheckDataBase() != 0 || db.OpenSaveDataBase() != 1) {
    std::fprintf(stderr, "cannot open the database for writing\n");
    std::exit(1);
  }
  const SYSTEMTIME start = {2024, 6, 0, 1, 8, 0, 0, 0};
  double inside = 0, worst = 0;
  const auto t0 = Clock::now();
  for (size_t i = 0; i < frames.size(); ++i) {
    const int tick = int(i / size_t(cameras));
    if (i % size_t(cameras) == 0)
      std::this_thread::sleep_until(t0 + std::chrono::microseconds(int64_t(tick) * 1'000'000 / fps));
    const Frame& f = frames[i];
    tagSAVEPARAM h{};
    h.marker = kRecordMarker;
    h.time = TimeOf(start, tick, fps);
    h.camera = uint8_t(f.camera);
    h.mode = 1;
    h.codec = 5;
    h.keyFrame = f.key;
    h.dataLength = f.length;
    const auto a = Clock::now();
    if (db.SaveImageToDB(&h, pool.data() + f.offset, nullptr, nullptr) != 1) {
      std::fprintf(stderr, "SaveImageToDB refused a frame\n");
      std::exit(1);
    }
    const double took = Seconds(a, Clock::now());
    inside += took;
    worst = std::max(worst, took);
  }
  const double seconds = Seconds(t0, Clock::now());
  db.CloseSaveDataBase();
  return {inside * 1e3 / seconds, worst * 1e3};
}

struct Throughput {
  double appends;  // bytes per second through SaveImageToDB
  double durable;  // the same up to the close, which syncs them
};

// With `volumeBytes` 0 the store's own volume size, else that.
Throughput RecordThroughput(const std::vector<Frame>& frames, const std::vector<uint8_t>& pool,
                            int cameras, int fps, uint64_t* bytes, uint32_t volumeBytes = 0) {
  CMP4DB db;
  StoreOptions o;
  o.drives = "D";
  o.slotsPerDisk = 64;
  if (volumeBytes) o.volumeBytes = volumeBytes;
  db.SetStoreOptions(o);
  if (db.CheckDataBase() != 0 || db.OpenSaveDataBase() != 1) {
    std::fprintf(stderr, "cannot open the database for writing\n");
    std::exit(1);
  }
  const SYSTEMTIME start = {2024, 6, 0, 1, 8, 0, 0, 0};
  uint64_t total = 0;
  auto t0 = Clock::now();
  for (size_t i = 0; i < frames.size(); ++i) {
    const Frame& f = frames[i];
    tagSAVEPARAM h{};
    h.marker = kRecordMarker;
    h.time = TimeOf(start, int(i / size_t(cameras)), fps);
    h.camera = uint8_t(f.camera);
    h.mode = 1;
    h.codec = 5;
    h.keyFrame = f.key;
    h.dataLength = f.length;
    if (db.SaveImageToDB(&h, pool.data() + f.offset, nullptr, nullptr) != 1) {
      std::fprintf(stderr, "SaveImageToDB refused a frame\n");
      std::exit(1);
    }
    total += f.length;
  }
  const auto t1 = Clock::now();
  db.CloseSaveDataBase();
  const auto t2 = Clock::now();
  *bytes = total;
  return {double(total) / Seconds(t0, t1), double(total) / Seconds(t0, t2)};
}

// The same bytes written to one file: frame by frame (chunk 0), or gathered
// into chunks of that many bytes first; synced after every syncEvery bytes
// and at the end, when syncEvery is not 0; the blocks of the first
// reserveBytes taken first (keeping the file's size), when not 0.
double PlainThroughput(const std::vector<Frame>& frames, const std::vector<uint8_t>& pool,
                       const fs::path& file, size_t chunk, uint64_t syncEvery = 0,
                       uint64_t reserveBytes = 0) {
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  uint64_t total = 0, written = 0;
  std::vector<uint8_t> gather;
  gather.reserve(chunk + (1u << 20));
  const auto put = [&](const uint8_t* bytes, size_t size) {
    if (::write(fd, bytes, size) != ssize_t(size)) std::exit(1);
    if (syncEvery && (written + size) / syncEvery != written / syncEvery && ::fdatasync(fd) != 0)
      std::exit(1);
    written += size;
  };
  auto t0 = Clock::now();
  if (reserveBytes && ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, off_t(reserveBytes)) != 0) {
    std::fprintf(stderr, "recstore_bench: cannot take the blocks of %s: %s\n", file.c_str(),
                 std::strerror(errno));
    std::exit(1);
  }
  for (const Frame& f : frames) {
    total += f.length;
    if (chunk == 0) {
      put(pool.data() + f.offset, f.length);
      continue;
    }
    gather.insert(gather.end(), pool.data() + f.offset, pool.data() + f.offset + f.length);
    if (gather.size() >= chunk) {
      put(gather.data(), gather.size());
      gather.clear();
    }
  }
  if (!gather.empty()) put(gather.data(), gather.size());
  if (syncEvery && ::fdatasync(fd) != 0) std::exit(1);
  ::close(fd);
  auto t1 = Clock::now();
  fs::remove(file);
  return double(total) / Seconds(t0, t1);
}

// The store's folder on its drive D.
fs::path DatabaseFolder() { return win::DriveRoot('d') / "M4DATA"; }

void ClearDatabase() {
  std::error_code ec;
  fs::remove_all(DatabaseFolder(), ec);
  fs::remove(win::ToNativePath("C:\\MP4DBINFO.dat"), ec);
}

// One run of (a) in an empty database folder, once the runs before it have
// reached the disk: none of them is still being written back or freed while
// it is measured.
template <typename Run>
auto Quietly(Run run) {
  ClearDatabase();
  fs::create_directories(DatabaseFolder());
  ::sync();
  return run();
}

// A database for the seeks: `cameras` interleaved frame by frame at `fps`
// over `seconds` from midnight, a key frame of 20 KB every 30 frames.
struct SeekDatabase {
  int cameras, fps, seconds;
  uint32_t deltaBytes;
};

struct SeekRatio {
  double ratio = -1, seekUs = 0, preadUs = 0;
  std::string found;
};

// MoveFirstPosition to a random second of a random camera plus reading the
// key frame that picture decodes from, against one pread of 20 KB at a
// random place of the same volumes; after a pass that warms both, the
// median of three passes.
SeekRatio SeekFigure(const SeekDatabase& shape, std::mt19937& random,
                     const std::vector<uint8_t>& pool, const fs::path& folder) {
  SeekRatio out;
  ClearDatabase();
  {
    CMP4DB db;
    StoreOptions o;
    o.drives = "D";
    o.slotsPerDisk = 2000;
    db.SetStoreOptions(o);
    if (db.CheckDataBase() != 0 || db.OpenSaveDataBase() != 1) return out;
    const int gop = 30;
    const SYSTEMTIME day = {2024, 6, 0, 2, 0, 0, 0, 0};
    for (int i = 0; i < shape.seconds * shape.fps; ++i)
      for (int c = 0; c < shape.cameras; ++c) {
        tagSAVEPARAM h{};
        h.marker = kRecordMarker;
        h.time = TimeOf(day, i, shape.fps);
        h.camera = uint8_t(c);
        h.mode = 1;
        h.codec = 5;
        h.keyFrame = i % gop == 0;
        h.dataLength = h.keyFrame ? 20'000 : shape.deltaBytes;
        db.SaveImageToDB(&h, pool.data() + (uint32_t(random()) % (pool.size() - 32'000)), nullptr,
                         nullptr);
      }
    db.CloseSaveDataBase();
  }
  CMP4DB db;
  if (!db.OpenSearchDataBase()) return out;
  std::vector<int> fds;
  std::vector<uint64_t> sizes;
  for (const auto& item : fs::directory_iterator(folder))
    if (item.path().extension() == ".DAT" && item.path().filename() != "DVR_VOLUME_INFO.DAT" &&
        fs::file_size(item.path()) > (1u << 20)) {
      fds.push_back(::open(item.path().c_str(), O_RDONLY | O_CLOEXEC));
      sizes.push_back(fs::file_size(item.path()));
    }
  if (fds.empty()) return out;
  const int probes = 4000;
  std::vector<uint8_t> buffer(409'600);
  std::vector<std::pair<int, SYSTEMTIME>> targets;
  for (int i = 0; i < probes; ++i) {
    SYSTEMTIME t = {2024, 6, 0, 2, 0, 0, 0, 0};
    const int second = int(random() % uint32_t(shape.seconds));
    t.wHour = uint16_t(second / 3600);
    t.wMinute = uint16_t(second / 60 % 60);
    t.wSecond = uint16_t(second % 60);
    targets.push_back({int(random() % uint32_t(shape.cameras)), t});
  }
  std::vector<std::pair<int, off_t>> reads;
  for (int i = 0; i < probes; ++i) {
    const size_t v = size_t(random()) % fds.size();
    reads.push_back({fds[v], off_t(random() % (sizes[v] - 20'000))});
  }
  std::vector<double> ratios, seeks, preads;
  int found = 0;
  for (int pass = 0; pass < 4; ++pass) {  // the first pass warms the caches of both
    found = 0;
    const auto t0 = Clock::now();
    for (auto& [camera, t] : targets) {
      tagSAVEPARAM h{}, key{};
      if (db.MoveFirstPosition(0, camera, kAtOrAfterSecond, &t, &h, nullptr) &&
          db.GetCurrentIFrameHeader(&key, nullptr) &&
          db.GetCurrentIFrameData(buffer.data(), uint32_t(buffer.size()), nullptr, 0, nullptr))
        ++found;
    }
    const auto t1 = Clock::now();
    for (auto& [fd, offset] : reads)
      if (::pread(fd, buffer.data(), 20'000, offset) < 0) return out;
    const auto t2 = Clock::now();
    if (pass == 0) continue;
    seeks.push_back(Seconds(t0, t1) / probes);
    preads.push_back(Seconds(t1, t2) / probes);
    ratios.push_back(seeks.back() / preads.back());
  }
  for (int fd : fds) ::close(fd);
  db.CloseSearchDataBase();
  std::sort(ratios.begin(), ratios.end());
  std::sort(seeks.begin(), seeks.end());
  std::sort(preads.begin(), preads.end());
  out.ratio = ratios[1];
  out.seekUs = seeks[1] * 1e6;
  out.preadUs = preads[1] * 1e6;
  out.found = std::to_string(found) + " of " + std::to_string(probes) + " found";
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  const char* const name = "recstore_bench";
  const int writeSeconds =
      argc > 1 ? bench::CountArgument(name, "seconds of recording for (a)", argv[1], 1, 3600) : 30;
  const int seekFps =
      argc > 2 ? bench::CountArgument(name, "frames a second for (b)", argv[2], 1, 30) : 1;
  const int pacedSeconds =
      argc > 3 ? bench::CountArgument(name, "seconds of paced recording", argv[3], 1, 3600) : 10;
  const int interleavedSeconds =
      argc > 4 ? bench::CountArgument(name, "seconds of interleaved cameras", argv[4], 1, 3600)
               : 180;
  std::string made;
  if (!std::getenv("DVR_ROOT")) {
    std::string pattern = (fs::temp_directory_path() / "recstore-bench.XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return 1;
    made = pattern;
    ::setenv("DVR_ROOT", made.c_str(), 1);
  }
  win::ResetPathCache();
  std::mt19937 random(42);
  std::vector<uint8_t> pool(8u << 20);
  for (auto& b : pool) b = uint8_t(random());

  // (a) recording throughput.
  auto frames = MakeFrames(32, 30, writeSeconds, 30, 20'000, 4'000, uint32_t(pool.size()), random);
  const fs::path folder = DatabaseFolder();
  const uint64_t volumeBytes = StoreOptions{}.volumeBytes;
  const fs::path plainFile = folder / "plain.bin";
  std::vector<double> ratios, chunkedRatios, durableRatios, reservedRatios, oneVolumeRatios;
  uint64_t bytes = 0, frameBytes = 0;
  for (const Frame& f : frames) frameBytes += f.length;
  // A volume that holds the whole run, for the figure without a volume change.
  const uint32_t oneVolume =
      uint32_t(std::min<uint64_t>((2 * frameBytes + (1u << 20)) >> 20 << 20, 4000ull << 20));
  double bestDb = 0, bestPlain = 0, bestChunked = 0, bestDurableDb = 0, bestDurable = 0,
         bestReserved = 0;
  for (int run = 0; run < 3; ++run) {
    const double plain = Quietly([&] { return PlainThroughput(frames, pool, plainFile, 0); });
    const double chunked =
        Quietly([&] { return PlainThroughput(frames, pool, plainFile, 512u << 10); });
    const double durable = Quietly(
        [&] { return PlainThroughput(frames, pool, plainFile, 512u << 10, volumeBytes); });
    const double reserved = Quietly(
        [&] { return PlainThroughput(frames, pool, plainFile, 512u << 10, 0, frameBytes); });
    const Throughput db =
        Quietly([&] { return RecordThroughput(frames, pool, 32, 30, &bytes); });
    const Throughput inOneVolume =
        Quietly([&] { return RecordThroughput(frames, pool, 32, 30, &bytes, oneVolume); });
    oneVolumeRatios.push_back(inOneVolume.appends / chunked);
    ratios.push_back(db.appends / plain);
    chunkedRatios.push_back(db.appends / chunked);
    reservedRatios.push_back(db.appends / reserved);
    durableRatios.push_back(db.durable / durable);
    bestDb = std::max(bestDb, db.appends);
    bestPlain = std::max(bestPlain, plain);
    bestChunked = std::max(bestChunked, chunked);
    bestReserved = std::max(bestReserved, reserved);
    bestDurableDb = std::max(bestDurableDb, db.durable);
    bestDurable = std::max(bestDurable, durable);
  }
  std::sort(ratios.begin(), ratios.end());
  std::sort(chunkedRatios.begin(), chunkedRatios.end());
  std::sort(reservedRatios.begin(), reservedRatios.end());
  std::sort(durableRatios.begin(), durableRatios.end());
  std::sort(oneVolumeRatios.begin(), oneVolumeRatios.end());
  std::printf("(a) write: %zu frames, %.1f MB per run; SaveImageToDB %.0f MB/s, plain write "
              "frame by frame %.0f MB/s, in 512 KiB chunks %.0f MB/s\n",
              frames.size(), double(bytes) / 1e6, bestDb / 1e6, bestPlain / 1e6, bestChunked / 1e6);
  std::printf("(a) write ratio against frame-by-frame writes (median of 3): %.3f\n", ratios[1]);
  std::printf("(a) write ratio against 512 KiB chunked writes (median of 3, goal >= 0.9): %.3f (%s)\n",
              chunkedRatios[1], chunkedRatios[1] >= 0.9 ? "met" : "MISSED");
  std::printf("(a) made durable: the store up to its close %.0f MB/s, 512 KiB chunks synced every "
              "%llu MiB and at the end %.0f MB/s; ratio (median of 3): %.3f\n",
              bestDurableDb / 1e6, static_cast<unsigned long long>(volumeBytes >> 20),
              bestDurable / 1e6, durableRatios[1]);
  std::printf("(a) information: 512 KiB chunks into a file whose blocks were taken first (as the "
              "store takes a volume's) %.0f MB/s; ratio (median of 3): %.3f\n",
              bestReserved / 1e6, reservedRatios[1]);
  std::printf("(a) information: the store into one volume that holds the whole run (no volume "
              "change, whose new volume and disk list are each synced before they are named, "
              "beside the sync of the volume before) against 512 KiB chunks; ratio (median of "
              "3): %.3f\n",
              oneVolumeRatios[1]);

  // (c) the syncs' cost at the recording's own pace.
  {
    auto paced = MakeFrames(32, 30, pacedSeconds, 30, 20'000, 4'000, uint32_t(pool.size()), random);
    ClearDatabase();
    const PacedCost none = PacedRecording(paced, pool, 32, 30, UINT32_MAX);
    ClearDatabase();
    const PacedCost synced = PacedRecording(paced, pool, 32, 30, StoreOptions{}.syncIntervalMs);
    std::printf("(c) paced 32 x 30 frames/s for %d s, %u MiB volumes: in SaveImageToDB %.2f ms a "
                "second with a sync every %u ms (slowest call %.2f ms), %.2f ms without syncs "
                "(slowest %.2f ms)\n",
                pacedSeconds, kPacedVolumeBytes >> 20, synced.msPerSecond,
                StoreOptions{}.syncIntervalMs, synced.worstMs, none.msPerSecond, none.worstMs);
  }

  // (b) seeks: a 24-hour, 16-camera database, and 32 cameras' interleaved
  // recordings at 30 frames a second.
  const SeekRatio day = SeekFigure({16, seekFps, 86400, 1'000}, random, pool, folder);
  const SeekRatio busy = SeekFigure({32, 30, interleavedSeconds, 4'000}, random, pool, folder);
  if (day.ratio < 0 || busy.ratio < 0) return 1;
  std::printf("(b) seek, 16 cameras at %d frame(s) a second over 24 hours: %s; MoveFirstPosition "
              "+ key frame %.2f us, pread of 20 KB %.2f us\n",
              seekFps, day.found.c_str(), day.seekUs, day.preadUs);
  std::printf("(b) seek ratio, 24 hours (median of 3, goal <= 3): %.2f (%s)\n", day.ratio,
              day.ratio <= 3 ? "met" : "MISSED");
  std::printf("(b) seek, 32 cameras interleaved at 30 frames a second over %d s: %s; "
              "MoveFirstPosition + key frame %.2f us, pread of 20 KB %.2f us\n",
              interleavedSeconds, busy.found.c_str(), busy.seekUs, busy.preadUs);
  std::printf("(b) seek ratio, 32 cameras (median of 3, goal <= 3): %.2f (%s)\n", busy.ratio,
              busy.ratio <= 3 ? "met" : "MISSED");
  if (!made.empty()) fs::remove_all(made);
  return 0;
}
