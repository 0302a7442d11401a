/*
 * Reads a stretch of recording back from the database into memory, merged across cameras in time
 * order, and measures or exports it from there. ReadBack's order is what the rest relies on:
 * LastSeconds cuts a tail off it by searching from the front, and StoreAlone replays it against
 * the clock. DumpStreams splits it per camera again into raw files.
 */
#include "bench/recording/stored_frames.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "bench/support/timing.h"
#include "platform/recstore/mp4db.h"

namespace bench {

namespace {

int64_t MillisecondsOf(const win::SYSTEMTIME& t) {
  // A time that cannot be converted counts as second 0, so only its milliseconds remain.
  return static_cast<int64_t>(win::TimeTFromSystemTime(t).value_or(0)) * 1000 + t.wMilliseconds;
}

// Waits until the frame's time has come, `start` standing for the first
// frame's; a frame taken within half an interval of the one before it
// belongs to the same round and does not wait.
void WaitForItsRound(const StoredFrame& frame, int64_t& lastMs, int64_t firstMs,
                     int halfIntervalMs, Clock::time_point start) {
  const int64_t ms = frame.takenMs;
  // The gap is taken from the previous frame, not from the round's first. At 25 frames a second
  // the half interval is 20 ms: after frames at 0 and 5 ms, one at 40 ms is 35 ms later and sleeps
  // until start + 40 ms.
  if (ms - lastMs > halfIntervalMs)
    std::this_thread::sleep_until(start + std::chrono::milliseconds(ms - firstMs));
  lastMs = ms;
}

}  // namespace

std::vector<StoredFrame> ReadBack(const win::SYSTEMTIME& from, int cameras) {
  std::vector<StoredFrame> frames;
  recstore::CMP4DB reader;
  if (reader.OpenSearchDataBase() != 1) return frames;
  for (int camera = 0; camera < cameras; ++camera) {
    recstore::tagSAVEPARAM h{};
    if (reader.MoveFirstPosition(0, camera, recstore::kAtOrAfterSecond, &from, &h, nullptr) == 0)
      continue;
    do {
      if (reader.GetCurrentHeader(&h, nullptr) == 0 || h.camera != camera) break;
      StoredFrame f{h, std::vector<uint8_t>(h.dataLength), MillisecondsOf(h.time)};
      recstore::tagDB_DATA_POS place{};
      // A frame whose data cannot be read is left out, and the walk goes on to the next.
      if (reader.GetCurrentData(f.data.data(), h.dataLength, nullptr, 0, &place) != 0)
        frames.push_back(std::move(f));
    } while (reader.MoveNextPosition(nullptr, nullptr) == 0);
  }
  reader.CloseSearchDataBase();
  // Frames were gathered camera by camera, so a stable sort keeps equal times in camera order.
  std::stable_sort(frames.begin(), frames.end(), [&](const StoredFrame& a, const StoredFrame& b) {
    return a.takenMs < b.takenMs;
  });
  return frames;
}

double StoreAlone(std::span<const StoredFrame> frames, Feeding feeding, int frameRate) {
  recstore::CMP4DB writer;
  if (frames.empty() || writer.CheckDataBase() != 0) return -1;
  const double cpu = CpuSeconds();
  if (writer.OpenSaveDataBase() != 1) return -1;
  const int64_t firstMs = frames.front().takenMs;
  int64_t lastMs = firstMs;
  const Clock::time_point start = Clock::now();
  size_t stored = 0;
  for (const StoredFrame& f : frames) {
    // The division needs a nonzero frameRate at this pace.
    if (feeding == Feeding::kBoardPace)
      WaitForItsRound(f, lastMs, firstMs, 500 / frameRate, start);
    stored += writer.SaveImageToDB(&f.header, f.data.data(), nullptr, nullptr) == 1;
  }
  // Closing comes before the last CPU reading, so its work is counted too.
  writer.CloseSaveDataBase();
  if (stored != frames.size()) {
    std::fprintf(stderr, "bench_recording: the database alone stored %zu of %zu frames\n", stored,
                 frames.size());
    return -1;
  }
  return CpuSeconds() - cpu;
}

// The span points into `frames`, which must outlive it unchanged.
std::span<const StoredFrame> LastSeconds(const std::vector<StoredFrame>& frames, int seconds) {
  if (frames.empty()) return {};
  const int64_t from = frames.back().takenMs - int64_t(seconds) * 1000;
  const auto first = std::find_if(frames.begin(), frames.end(), [&](const StoredFrame& f) {
    return f.takenMs >= from;
  });
  return {first, frames.end()};
}

DumpedStreams DumpStreams(const std::vector<StoredFrame>& frames, int cameras, size_t perCamera,
                          const std::filesystem::path& folder) {
  DumpedStreams dumped;
  for (int camera = 0; camera < cameras; ++camera) {
    char name[24];
    std::snprintf(name, sizeof name, "cam%02d.m4v", camera + 1);
    std::ofstream out(folder / name, std::ios::binary);
    size_t count = 0;
    for (const StoredFrame& f : frames) {
      if (f.header.camera != camera || f.header.audio != 0) continue;
      // Nothing is written until a key frame, since the pictures before it cannot be decoded
      // alone.
      if (count == 0 && f.header.keyFrame == 0) continue;
      if (count == perCamera) break;
      out.write(reinterpret_cast<const char*>(f.data.data()),
                static_cast<std::streamsize>(f.data.size()));
      ++count;
    }
    // A camera without pictures gets no entry, so positions in `files` need not match camera
    // numbers.
    if (count == 0 || !out) continue;
    dumped.files.push_back(folder / name);
    dumped.frames += count;
    // The first file sets the minimum, as the initial 0 would otherwise win: counts 300 and 280
    // give 300, then 280.
    dumped.shortest = dumped.files.size() == 1 ? count : std::min(dumped.shortest, count);
  }
  return dumped;
}

}  // namespace bench
