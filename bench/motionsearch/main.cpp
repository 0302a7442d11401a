// bench_motionsearch: the motion search of one channel-day against ffmpeg
// decoding the same stream. The stream is the simulated board's own: a short
// run of the recorder on one camera (352 x 240, its rate and key-frame
// interval), whose frames are then stored again by the database writer over
// --hours hours (24: a whole channel-day) at 30 frames a second. Measured as
// whole processes: dvrsift searching the day for motion in one area with the
// default thresholds, and `ffmpeg -threads 1` decoding the day's stream to
// null. Goal: ffmpeg's CPU time over the search's, 10 or more, with the skip
// count at the key-frame interval (only key frames decoded); with skip 0
// (every frame decoded) it is printed too, expected just below 1.

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/arguments.h"
#include "bench/support/camera_streams.h"
#include "bench/support/measured_process.h"
#include "platform/recstore/mp4db.h"
#include "platform/win/paths.h"
#include "tools/dvrrecord/recording_run.h"

namespace fs = std::filesystem;

namespace {

struct Frame {
  std::vector<uint8_t> data;
  int key;
};

void UseRoot(const fs::path& root) {
  ::setenv("DVR_ROOT", root.c_str(), 1);
  win::ResetPathCache();
}

// The simulated board's encoded pictures of camera 0, key frames as stored.
std::vector<Frame> CaptureBoardStream(const fs::path& programs, const fs::path& root) {
  UseRoot(root);
  recording_run::RunSettings s;
  s.programs = programs;
  s.cameras = 1;
  s.from = recording_run::ParseLocalTime("2026-03-27 12:00").value();
  s.to = recording_run::ParseLocalTime("2026-03-27 12:00:20").value();
  const recording_run::RunResult run = recording_run::RecordingRun(s).Run();
  std::vector<Frame> frames;
  if (!run.ok()) {
    std::fprintf(stderr, "bench_motionsearch: the recording failed: %s\n%s\n", run.failure.c_str(),
                 run.errors.c_str());
    return frames;
  }
  recstore::CMP4DB db;
  if (db.OpenSearchDataBase() != 1) return frames;
  recstore::SYSTEMTIME day{};
  day.wYear = 2026;
  day.wMonth = 3;
  day.wDay = 27;
  recstore::tagSAVEPARAM h{};
  bool started = false;
  if (db.MoveFirstPosition(0, 0, recstore::kFirstOfDay, &day, &h, nullptr) != 0) {
    do {
      if (!db.GetCurrentHeader(&h, nullptr) || h.audio != 0 || h.keyFrame == 2) continue;
      started = started || h.keyFrame == 1;  // the stream starts with its first key frame
      if (!started) continue;
      Frame f{std::vector<uint8_t>(h.dataLength), h.keyFrame};
      if (db.GetCurrentData(f.data.data(), h.dataLength, nullptr, 0, nullptr) != 0)
        frames.push_back(std::move(f));
    } while (db.MoveNextPosition(nullptr, nullptr) == 0);
  }
  db.CloseSearchDataBase();
  return frames;
}

// The captured frames again and again over `hours` hours from 00:00 of
// 2026-03-28, 30 a second; gives the key-frame interval in frames.
int StoreDay(const std::vector<Frame>& frames, const fs::path& root, int hours) {
  UseRoot(root);
  fs::create_directories(win::DriveRoot('D'));
  recstore::CMP4DB db;
  if (db.CheckDataBase() != 0 || db.OpenSaveDataBase() != 1) return 0;
  const long total = 30L * 3600 * hours;
  int keys = 0;
  for (long i = 0; i < total; ++i) {
    const Frame& f = frames[static_cast<size_t>(i) % frames.size()];
    const long ms = i * 1000 / 30;
    recstore::tagSAVEPARAM h{};
    h.marker = recstore::kRecordMarker;
    h.time.wYear = 2026;
    h.time.wMonth = 3;
    h.time.wDay = 28;
    h.time.wHour = static_cast<uint16_t>(ms / 3600000);
    h.time.wMinute = static_cast<uint16_t>(ms / 60000 % 60);
    h.time.wSecond = static_cast<uint16_t>(ms / 1000 % 60);
    h.time.wMilliseconds = static_cast<uint16_t>(ms % 1000);
    h.mode = 1;
    h.codec = 5;
    h.sizeCode = 7;
    h.keyFrame = static_cast<uint8_t>(f.key);
    h.dataLength = static_cast<uint32_t>(f.data.size());
    h.totalLength = h.dataLength;
    keys += f.key;
    if (db.SaveImageToDB(&h, f.data.data(), nullptr, nullptr) != 1) {
      std::fprintf(stderr, "bench_motionsearch: the writer refused a frame\n");
      return 0;
    }
  }
  db.CloseSaveDataBase();
  return keys > 0 ? static_cast<int>(total / keys) : 0;
}

bench::ProcessCost Search(const fs::path& programs, int hours, int skip) {
  char to[32];
  std::snprintf(to, sizeof to, "2026-03-28 %02d:59:59", hours - 1);
  return bench::RunMeasured({(programs / "dvrsift").string(), "search", "--camera", "0", "--from",
                             "2026-03-28 00:00", "--to", to, "--area", "20,20,80,60", "--skip",
                             std::to_string(skip)});
}

}  // namespace

int main(int argc, char** argv) {
  int hours = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--hours") == 0 && i + 1 < argc)
      hours = bench::CountArgument("bench_motionsearch", "--hours", argv[++i], 1, 24);
    else {
      std::fprintf(stderr, "usage: bench_motionsearch [--hours 1..24]\n");
      return 2;
    }
  }
  const fs::path programs = fs::canonical("/proc/self/exe").parent_path().parent_path() / "bin";
  char folder[] = "/tmp/bench-motionsearch-XXXXXX";
  if (::mkdtemp(folder) == nullptr) return 1;
  const fs::path base = folder;

  const std::vector<Frame> frames = CaptureBoardStream(programs, base / "capture");
  if (frames.empty()) return 1;
  const int keyInterval = StoreDay(frames, base / "day", hours);
  if (keyInterval == 0) return 1;
  recstore::SYSTEMTIME day{};
  day.wYear = 2026;
  day.wMonth = 3;
  day.wDay = 28;
  const std::vector<bench::CameraStream> streams = bench::WriteCameraStreams(1, day, base);
  if (streams.empty() || streams[0].frames == 0) return 1;

  const bench::ProcessCost ffmpeg =
      bench::RunMeasured({"ffmpeg", "-nostdin", "-hide_banner", "-threads", "1", "-f", "m4v", "-i",
                          streams[0].file.string(), "-f", "null", "-"});
  const bench::ProcessCost keys = Search(programs, hours, keyInterval);
  const bench::ProcessCost every = Search(programs, hours, 0);
  if (ffmpeg.status != 0 || keys.status != 0 || every.status != 0) {
    std::fprintf(stderr, "bench_motionsearch: a process failed\n%s\n%s\n", keys.output.c_str(),
                 every.output.c_str());
    return 1;
  }
  std::printf("%d hour(s) of one camera, %ld frames, a key frame every %d\n", hours,
              streams[0].frames, keyInterval);
  std::printf("ffmpeg -threads 1 decoding to null: %.2f s CPU (%.2f s wall)\n", ffmpeg.cpuSeconds,
              ffmpeg.wallSeconds);
  std::printf("dvrsift, skip %d (key frames only): %.2f s CPU (%.2f s wall), whole process\n",
              keyInterval, keys.cpuSeconds, keys.wallSeconds);
  std::printf("dvrsift, skip 0 (every frame): %.2f s CPU (%.2f s wall), whole process\n",
              every.cpuSeconds, every.wallSeconds);
  std::printf("ratio ffmpeg / search, key frames: %.1f (goal 10 or more)\n",
              ffmpeg.cpuSeconds / keys.cpuSeconds);
  std::printf("ratio ffmpeg / search, every frame: %.2f\n", ffmpeg.cpuSeconds / every.cpuSeconds);
  std::error_code ec;
  fs::remove_all(base, ec);
  return 0;
}
