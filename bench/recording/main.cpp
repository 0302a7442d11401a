// bench_recording: what recording costs the recorder per frame against the
// recorded-video database alone, in one run.
//  (a) The recorder core on the simulated board, 32 cameras at 30 frames a
//      second, recording continuously with the board's preview stopped: once
//      it runs steadily, the process's CPU time over windows with all
//      cameras capturing and, in turn, with half of them stopped (the given
//      seconds each in all). The difference of the two over the difference
//      of their frames is what one more frame costs (the goal: 2 or less
//      against (b)), without the costs that do not depend on frames (the
//      program's timers and event loop); the windows of all cameras over
//      their frames give the whole run's cost a frame. Both less the same
//      figures of the simulated board alone (the hardware's work).
//  (b) The same frames, read back, appended straight to a fresh database
//      with SaveImageToDB (open to close): CPU time over the frames.
//  (c) (a) again with the board's preview and the display of split 33 on an
//      offscreen screen: the frames stored a second (none may be lost to the
//      display) and the display's share of a core.
// Usage: bench_recording [seconds, default 60] [both|display|recording]
// (the last to profile one of the two recorder runs)

#include <stdlib.h>
#include <time.h>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/support/timing.h"
#include "common/config/config_file.h"
#include "common/config/config_store.h"
#include "platform/recstore/mp4db.h"
#include "platform/win/paths.h"
#include "recorder/board_settings.h"
#include "recorder/first_run.h"
#include "recorder/recorder_core.h"
#include "recorder/recorder_messages.h"
#include "recorder/start_cause.h"

namespace fs = std::filesystem;

namespace {

constexpr int kCameras = 32;
constexpr int kFrameRate = 30;

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

fs::path UseFreshRoot(const char* name) {
  std::string pattern = (fs::temp_directory_path() / name).string() + "-XXXXXX";
  const fs::path root = ::mkdtemp(pattern.data());
  ::setenv("DVR_ROOT", root.c_str(), 1);
  win::ResetPathCache();
  return root;
}

// The board libraries lie in the program folder build/bin.
fs::path LibraryFolder() { return win::ProgramFolder().parent_path() / "bin"; }

struct StoredFrame {
  recstore::tagSAVEPARAM header;
  std::vector<uint8_t> data;
};

std::vector<StoredFrame> ReadBack(const win::SYSTEMTIME& from) {
  std::vector<StoredFrame> frames;
  recstore::CMP4DB reader;
  if (reader.OpenSearchDataBase() != 1) return frames;
  for (int camera = 0; camera < kCameras; ++camera) {
    recstore::tagSAVEPARAM h{};
    if (reader.MoveFirstPosition(0, camera, recstore::kAtOrAfterSecond, &from, &h, nullptr) == 0)
      continue;
    do {
      if (reader.GetCurrentHeader(&h, nullptr) == 0 || h.camera != camera) break;
      StoredFrame f{h, std::vector<uint8_t>(h.dataLength)};
      recstore::tagDB_DATA_POS place{};
      if (reader.GetCurrentData(f.data.data(), h.dataLength, nullptr, 0, &place) != 0)
        frames.push_back(std::move(f));
    } while (reader.MoveNextPosition(nullptr, nullptr) == 0);
  }
  reader.CloseSearchDataBase();
  // In the order the capture threads delivered them.
  auto ms = [](const win::SYSTEMTIME& t) {
    return static_cast<int64_t>(win::TimeTFromSystemTime(t).value_or(0)) * 1000 + t.wMilliseconds;
  };
  std::stable_sort(frames.begin(), frames.end(), [&](const StoredFrame& a, const StoredFrame& b) {
    return ms(a.header.time) < ms(b.header.time);
  });
  return frames;
}

// Lets the program's own loop run (asleep between events) for `ms`.
void RunLoopFor(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// Waits, serving events, until `count` moves (the board has rendered its
// picture loops and delivers), then a second more so that start-up work is
// done. False when nothing came within a minute.
template <typename Count>
bool WarmUp(Count count) {
  for (int waited = 0; count() == 0; waited += 50) {
    if (waited > 60000) return false;
    RunLoopFor(50);
  }
  RunLoopFor(1000);
  return true;
}

// The CPU time a window of steady running costs, and the frames it brought.
struct Window {
  double cpu = -1;
  double seconds = 0;  // on the wall clock
  uint64_t frames = 0;
  double Rate() const { return seconds > 0 ? double(frames) / seconds : 0; }
  void Add(const Window& w) {
    cpu = (cpu < 0 ? 0 : cpu) + w.cpu;
    seconds += w.seconds;
    frames += w.frames;
  }
};

// A steady window with every camera capturing, then (when asked) one with
// half of them.
struct Windows {
  Window all, half;                           // in sum
  std::vector<std::pair<Window, Window>> pairs;  // each turn: all, half
  bool Failed(bool withHalf) const {
    if (all.cpu < 0 || all.frames == 0) return true;
    if (!withHalf) return false;
    for (const auto& [a, h] : pairs)
      if (a.frames <= h.frames) return true;
    return pairs.empty();
  }
  double PerFrame() const { return all.cpu / double(all.frames); }
  // What one more frame costs, the costs of the running program that do not
  // depend on frames (timers, the event loop) left out: the median of the
  // turns, so that a burst of the machine in one window does not decide it.
  double Marginal() const {
    std::vector<double> costs;
    for (const auto& [a, h] : pairs) costs.push_back((a.cpu - h.cpu) / double(a.frames - h.frames));
    return bench::SpreadOf(costs).median;
  }
};

template <typename Count>
Window Measure(int ms, Count count) {
  Window w;
  const uint64_t first = count();
  const double cpu = CpuSeconds();
  const auto start = std::chrono::steady_clock::now();
  RunLoopFor(ms);
  w.cpu = CpuSeconds() - cpu;
  w.frames = count() - first;
  w.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return w;
}

// Measures all cameras for the given seconds. For the marginal cost, the
// seconds are split into windows with all cameras and windows with the upper
// half stopped (setHalf), taken in turn so that slow drifts of the machine
// fall on both alike. (With the display the difference drowns in the
// display's own variation, so it is not measured there.)
template <typename Count, typename SetHalf>
Windows MeasureBoth(int seconds, bool withHalf, Count count, SetHalf setHalf) {
  constexpr int kPairs = 6;
  constexpr int kSettleMs = 500;
  Windows w;
  if (!WarmUp(count)) return w;
  if (!withHalf) {
    w.all = Measure(seconds * 1000, count);
    return w;
  }
  for (int pair = 0; pair < kPairs; ++pair) {
    Window turn[2];
    for (bool half : {false, true}) {
      setHalf(half);
      RunLoopFor(kSettleMs);
      turn[half] = Measure(seconds * 1000 / kPairs, count);
      (half ? w.half : w.all).Add(turn[half]);
    }
    w.pairs.emplace_back(turn[0], turn[1]);
  }
  return w;
}

// (a): the recorder's steady window; the start time of the recording in
// `started`. Without the display the board's preview is stopped.
Windows RunRecorder(int seconds, bool display, win::SYSTEMTIME* started) {
  if (recorder::PrepareSystemFolder({.cameras = 16}, "bench") != recorder::FirstRunResult::kCreated)
    return {};
  const dvr::config::ConfigFile file;
  file.WriteInt("System", "BD_CHANNEL", kCameras);
  file.WriteInt("System", "INIT_SCR", 33);
  for (int camera = 17; camera <= kCameras; ++camera) {
    const std::string section = dvr::config::Indexed("Camera", camera);
    file.WriteInt(section, "USE", 1);
    file.WriteString(section, "CAMERA_NAME", "CAM " + std::to_string(camera));
  }
  std::ofstream(win::SystemRoot() / "m4sim.ini")
      << "[M4Sim]\nBoards=8\nFrameRate=" << kFrameRate << "\n";
  recorder::CRecorderCore core(LibraryFolder());
  if (core.Init(nullptr, false) != recorder::kStartOk) return {};
  core.resize(1024, 768);
  *started = win::GetLocalTime();
  core.Start();
  if (!display) core.board().StopPreview(nullptr);
  auto stored = [&] { return core.savedFrames(); };
  const Windows w = MeasureBoth(seconds, !display, stored, [&](bool half) {
    for (int c = kCameras / 2; c < kCameras; ++c)
      half ? core.board().StopCapture(c) : core.board().StartCapture(c);
  });
  core.Stop(false);
  core.StopAll(recorder::kExitUser, false);
  return w;
}

// The simulated board alone, set up and set going as the recorder sets it
// (the cameras' settings, capture and the preview of split 33), with
// callbacks that only count the pictures:
// the CPU time of the simulated hardware, which the recorder's figure
// leaves out.
std::atomic<uint64_t> boardPictures{0};

Windows RunBoardAlone(int seconds, bool display) {
  dvr::config::CConfigStore config;
  config.Load();
  const auto& s = *config.GetSystemRecord();
  boards::CCaptureBoard board([](std::string_view) {}, LibraryFolder());
  if (board.Open(s.boardType, s.imageFormat, s.videoStandard, s.overlayBoard, s.speakOut, kCameras,
                 recorder::BoardSettingsOf(config.GetCameraRecords(), kCameras), nullptr,
                 +[](void*, tagM4_PREVIEW_FRAME*) {},
                 +[](void*, tagM4_ENCODE_FRAME* f) {
                   if (f->kind <= M4_KIND_INTER_FRAME && f->length > 0) ++boardPictures;
                 }) != 1)
    return {};
  board.SetPreviewSplitAndStartCh(33, 0);
  if (display) board.StartPreview(0);
  board.StartCapture(-1);
  auto delivered = [] { return boardPictures.load(); };
  const Windows w = MeasureBoth(seconds, !display, delivered, [&](bool half) {
    for (int c = kCameras / 2; c < kCameras; ++c)
      half ? board.StopCapture(c) : board.StartCapture(c);
  });
  if (display) board.StopPreview(nullptr);
  board.StopCapture(-1);
  board.Close();
  return w;
}

// (b): CPU seconds of storing the frames in a fresh database.
double StoreAlone(const std::vector<StoredFrame>& frames) {
  recstore::CMP4DB writer;
  if (writer.CheckDataBase() != 0) return -1;
  const double cpu = CpuSeconds();
  if (writer.OpenSaveDataBase() != 1) return -1;
  size_t stored = 0;
  for (const StoredFrame& f : frames)
    stored += writer.SaveImageToDB(&f.header, f.data.data(), nullptr, nullptr) == 1;
  writer.CloseSaveDataBase();
  if (stored != frames.size()) {
    std::fprintf(stderr, "bench_recording: the database alone stored %zu of %zu frames\n", stored,
                 frames.size());
    return -1;
  }
  return CpuSeconds() - cpu;
}

struct Run {
  bool display = false;
  Windows recorder, board;
  std::vector<StoredFrame> frames;  // all the run stored
  bool Failed() const {
    return recorder.Failed(!display) || board.Failed(!display) || frames.empty();
  }
};

Run RecordOnce(int seconds, bool display) {
  Run run;
  run.display = display;
  const fs::path root = UseFreshRoot("bench-recording");
  win::SYSTEMTIME started{};
  run.recorder = RunRecorder(seconds, display, &started);
  run.board = RunBoardAlone(seconds, display);
  run.frames = ReadBack(started);
  std::error_code ec;
  fs::remove_all(root, ec);
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  const std::string which = argc > 2 ? argv[2] : "both";
  std::vector<Run> runs;
  if (which != "recording") runs.push_back(RecordOnce(seconds, true));
  if (which != "display") runs.push_back(RecordOnce(seconds, false));
  // The reference: the frames of the recording run (the goal's), stored
  // three times into fresh databases; the median.
  const Run& shown = runs.back();
  std::vector<double> stores;
  for (int i = 0; i < 3 && !shown.frames.empty(); ++i) {
    const fs::path alone = UseFreshRoot("bench-store-alone");
    stores.push_back(StoreAlone(shown.frames));
    std::error_code ec;
    fs::remove_all(alone, ec);
  }
  const bool stored =
      !stores.empty() && std::all_of(stores.begin(), stores.end(), [](double s) { return s >= 0; });
  const double storeCpu = stored ? bench::SpreadOf(stores).median : -1;
  for (const Run& run : runs) {
    if (run.Failed() || storeCpu <= 0) {
      std::fprintf(stderr, "bench_recording: the run failed\n");
      return 1;
    }
  }
  const double n = static_cast<double>(shown.frames.size());
  double bytes = 0;
  for (const StoredFrame& f : shown.frames) bytes += f.header.dataLength;
  const double writer = storeCpu / n;
  std::printf("%d cameras at %d frames a second, measured over %d s; "
              "the reference run stored %zu frames (%.0f bytes each)\n",
              kCameras, kFrameRate, seconds, shown.frames.size(), bytes / n);
  std::printf("database writer alone: %.1f us a frame\n", writer * 1e6);
  for (const Run& run : runs) {
    const double whole = run.recorder.PerFrame() - run.board.PerFrame();
    std::printf("%s: %.1f frames stored a second (the board alone delivers %.1f)\n",
                run.display ? "with the split-33 display" : "recording alone (no preview)",
                run.recorder.all.Rate(), run.board.all.Rate());
    if (!run.display) {
      const double marginal = run.recorder.Marginal() - run.board.Marginal();
      std::printf("  one frame more: recorder process %.1f us, simulated board %.1f us,\n"
                  "    recorder without the board %.1f us: ratio %.2f (goal 2 or less)\n",
                  run.recorder.Marginal() * 1e6, run.board.Marginal() * 1e6, marginal * 1e6,
                  marginal / writer);
    }
    std::printf("  a frame of the whole run (timers and event loop included): recorder process\n"
                "    %.1f us, simulated board %.1f us, recorder without the board %.1f us: "
                "ratio %.2f\n",
                run.recorder.PerFrame() * 1e6, run.board.PerFrame() * 1e6, whole * 1e6,
                whole / writer);
  }
  if (runs.size() == 2) {
    // The display's share: what the run with it costs the recorder a second
    // more than the run without it, over the pictures it showed.
    auto own = [&](const Run& run) {
      return run.recorder.all.cpu / run.recorder.all.seconds -
             run.board.all.cpu / run.board.all.seconds;
    };
    const double display = own(runs[0]) - own(runs[1]);
    std::printf("the display: %.1f%% of a core, %.1f us a camera picture shown (%d a second)\n",
                display * 100, display / (kCameras * kFrameRate) * 1e6, kCameras * kFrameRate);
  }
  return 0;
}
