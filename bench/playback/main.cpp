// Playback speed: frames a second through CPlaybackEngine::StepForward
// (decode and frame callback, no pacing) for 16 interleaved cameras at
// 352 x 240, from a recording build/bin/Recorder made of 16 simulated
// cameras, against `ffmpeg -threads 1` decoding each camera's stream to the
// null muxer, in one run, by CPU time. The ratio (goal: 0.7 or better, the
// median of several turns) sets the engine's walk against ffmpeg's decoding
// without its start-up (the same runs stopped after one frame). Beside it
// the whole cost of both: each side's whole processes (start-up, opening the
// database and setting up 32 decoders included; for ffmpeg its 16
// processes) and their ratio.
//
// usage: bench_playback [seconds]   (of recording, default 20)

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/arguments.h"
#include "bench/support/camera_streams.h"
#include "bench/playback/engine_walk.h"
#include "bench/support/measured_process.h"
#include "bench/support/timing.h"
#include "platform/win/paths.h"
#include "tools/dvrrecord/recording_run.h"

namespace {

namespace fs = std::filesystem;

constexpr int kCameras = 16;
constexpr int kTurns = 3;
constexpr double kGoal = 0.7;
constexpr const char* kStart = "2026-03-28 12:00:00";

win::SYSTEMTIME Day() { return win::SystemTimeFromTimeT(*recording_run::ParseLocalTime(kStart)); }

// The frame count of ffmpeg's last progress line ("frame=  600 ..."); -1 without one.
long FfmpegFrames(const std::string& output) {
  const size_t at = output.rfind("frame=");
  return at == std::string::npos ? -1 : std::atol(output.c_str() + at + 6);
}

bool Record(int seconds, const fs::path& programs) {
  recording_run::RunSettings s;
  s.programs = programs;
  s.cameras = kCameras;
  s.from = *recording_run::ParseLocalTime(kStart);
  s.to = s.from + seconds;
  s.stepsFromCapture = true;
  recording_run::RecordingRun run(s);
  const recording_run::RunResult result = run.Run();
  if (!result.ok()) std::fprintf(stderr, "bench_playback: %s\n%s\n", result.failure.c_str(), result.errors.c_str());
  return result.ok();
}

struct Turn {
  double ours = 0, ffmpeg = 0, walk = 0, ffmpegDecode = 0;  // frames a CPU second
  double oursCpu = 0, ffmpegCpu = 0;
  double oursFixedCpu = 0, ffmpegFixedCpu = 0;  // start-up and set-up: all but the frames
  long oursFrames = 0, ffmpegFrames = 0;
};

bool MeasureTurn(const std::vector<bench::CameraStream>& streams, Turn& t) {
  const std::string self = (win::ProgramFolder() / "bench_playback").string();
  const bench::ProcessCost walk = bench::RunMeasured({self, "--walk"});
  double walkCpu = 0;
  if (walk.status != 0 ||
      std::sscanf(walk.output.c_str(), "frames %ld walk-cpu %lf", &t.oursFrames, &walkCpu) != 2) {
    std::fprintf(stderr, "bench_playback: the engine's walk failed: %s\n", walk.output.c_str());
    return false;
  }
  t.oursCpu = walk.cpuSeconds;
  t.oursFixedCpu = walk.cpuSeconds - walkCpu;
  t.ours = t.oursFrames / walk.cpuSeconds;
  t.walk = t.oursFrames / walkCpu;
  for (const bench::CameraStream& s : streams) {
    const auto ffmpeg = [&](std::vector<std::string> limit) {
      std::vector<std::string> args = {"ffmpeg", "-nostdin", "-hide_banner", "-threads", "1",
                                       "-f", "m4v", "-i", s.file.string()};
      args.insert(args.end(), limit.begin(), limit.end());
      args.insert(args.end(), {"-f", "null", "-"});
      return bench::RunMeasured(args);
    };
    const bench::ProcessCost f = ffmpeg({});
    t.ffmpegFixedCpu += ffmpeg({"-frames:v", "1"}).cpuSeconds;
    const long frames = FfmpegFrames(f.output);
    if (f.status != 0 || frames != s.frames) {
      std::fprintf(stderr, "bench_playback: ffmpeg on %s gave %ld of %ld frames: %s\n",
                   s.file.c_str(), frames, s.frames, f.output.c_str());
      return false;
    }
    t.ffmpegCpu += f.cpuSeconds;
    t.ffmpegFrames += frames;
  }
  t.ffmpeg = t.ffmpegFrames / t.ffmpegCpu;
  t.ffmpegDecode = t.ffmpegFrames / (t.ffmpegCpu - t.ffmpegFixedCpu);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--walk") == 0) return bench::WalkEveryFrame(Day());
  const int seconds =
      argc > 1 ? bench::CountArgument("bench_playback", "seconds", argv[1], 1, 3600) : 20;

  std::string root = (fs::temp_directory_path() / "bench-playback-XXXXXX").string();
  if (::mkdtemp(root.data()) == nullptr) return 1;
  ::setenv("DVR_ROOT", root.c_str(), 1);
  win::ResetPathCache();
  int status = 1;
  const fs::path programs = win::ProgramFolder().parent_path() / "bin";
  std::printf("recording %d cameras at 352 x 240 for %d s with %s ...\n", kCameras, seconds,
              (programs / "Recorder").c_str());
  std::fflush(stdout);
  if (Record(seconds, programs)) {
    const std::vector<bench::CameraStream> streams =
        bench::WriteCameraStreams(kCameras, Day(), root);
    long stored = 0;
    for (const auto& s : streams) stored += s.frames;
    std::vector<double> ratios, wholeRatios;
    Turn last;
    bool ok = stored > 0;
    for (int turn = 0; ok && turn < kTurns; ++turn) {
      Turn t;
      ok = MeasureTurn(streams, t);
      if (!ok) break;
      if (t.oursFrames != stored)
        std::fprintf(stderr, "bench_playback: the engine showed %ld of %ld frames\n", t.oursFrames,
                     stored);
      ratios.push_back(t.walk / t.ffmpegDecode);
      wholeRatios.push_back(t.ours / t.ffmpeg);
      last = t;
    }
    if (ok) {
      std::printf("%ld frames of %d interleaved cameras\n", stored, kCameras);
      std::printf("engine StepForward (decode and callback): %.0f frames/s\n", last.walk);
      std::printf("ffmpeg -threads 1 decoding to null, start-up left out: %.0f frames/s\n",
                  last.ffmpegDecode);
      const bench::Spread spread = bench::SpreadOf(ratios);
      bench::PrintSpread("ratio engine / ffmpeg:", spread);
      std::printf(", goal %.1f: %s\n", kGoal, spread.median >= kGoal ? "met" : "NOT met");
      std::printf("whole cost: the engine's process %.2f s CPU (%.2f s of it start-up and set-up), "
                  "%.0f frames/s\n",
                  last.oursCpu, last.oursFixedCpu, last.ours);
      std::printf("whole cost: ffmpeg's %d processes %.2f s CPU (%.2f s of it start-up), "
                  "%.0f frames/s\n",
                  kCameras, last.ffmpegCpu, last.ffmpegFixedCpu, last.ffmpeg);
      bench::PrintSpread("ratio of the whole costs:", bench::SpreadOf(wholeRatios));
      std::printf("\n");
      status = 0;
    }
  }
  std::error_code ec;
  fs::remove_all(root, ec);
  return status;
}
