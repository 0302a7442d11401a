// bench_recording: what recording costs a user, in one run. 32 simulated
// cameras at 30 frames a second, every camera with its first-run settings.
//  - The recorder's whole process, CPU time per stored frame, with the
//    display as the recorder runs it (split 33, 16 and 4, the window shown
//    on an offscreen screen) and with no camera drawn (the window hidden; the
//    board's preview runs, as it always does). The simulated board's own
//    work (its CPU time alone, set up the same way) is subtracted, as real
//    hardware would do it.
//  - The peer: the stored streams dumped to one file a camera and recorded
//    by 32 `ffmpeg -re -f m4v -i CAMERA -c copy -f segment -segment_time 60
//    out%03d.mkv` processes at once; their CPU over a steady window, each
//    process's clock read after their start-up and before their streams end
//    (the whole runs, from getrusage of the children, as information).
//  - The database writer alone storing the same frames at the board's pace:
//    one thread (the simulated board delivers every camera from one capture
//    thread), each round of 32 cameras in one burst every frame interval, the
//    last turn's length of the recording. That is what the least recorder
//    of these cameras pays: the wake-ups, the caches gone cold between
//    rounds, the writer's background flushes and syncs. The same writer in a
//    tight loop over all the frames (warm caches, no wake-ups, the flusher
//    idle: no recorder receiving cameras can run so) is printed as
//    information only.
//  - The display's cost per picture shown at split 33: the run with it less
//    the run with no camera drawn (the board previews alike), over the
//    pictures of the visible cells.
// Every figure is the median of several turns, printed beside its goal, with
// the frames stored a second beside the frames the board delivered (none
// may be lost).
// Usage: bench_recording [seconds a turn, default 6] [--turns N, default 3]
//          [--only 33|16|4|none] (one recorder run, to profile it)
//          [--shots FOLDER] (a screenshot of each display)

#include <stdlib.h>
#include <time.h>

#include <QApplication>
#include <QEventLoop>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "bench/recording/peer_recorder.h"
#include "bench/recording/stored_frames.h"
#include "bench/support/timing.h"
#include "common/config/config_file.h"
#include "common/config/config_store.h"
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

struct Options {
  int seconds = 6;
  int turns = 3;
  std::string only;
  fs::path shots;
};

// How the recorder shows its cameras.
struct DisplayKind {
  const char* name;
  int split;     // the screen's split (the board previews for it)
  bool shown;    // the window on the screen
  int visible;   // cameras drawn
};

constexpr DisplayKind kDisplays[] = {
    {"33", 33, true, kCameras},
    {"16", 16, true, 16},
    {"4", 4, true, 4},
    {"none", 33, false, 0},
};

fs::path UseFreshRoot(const char* name) {
  std::string pattern = (fs::temp_directory_path() / name).string() + "-XXXXXX";
  const fs::path root = ::mkdtemp(pattern.data());
  ::setenv("DVR_ROOT", root.c_str(), 1);
  win::ResetPathCache();
  return root;
}

// The board libraries lie in the program folder build/bin.
fs::path LibraryFolder() { return win::ProgramFolder().parent_path() / "bin"; }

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

// A window of steady running: CPU time, wall time, frames.
struct Window {
  double cpu = 0, seconds = 0;
  uint64_t frames = 0;
  double CpuRate() const { return seconds > 0 ? cpu / seconds : 0; }
  double Rate() const { return seconds > 0 ? double(frames) / seconds : 0; }
};

template <typename Count>
std::vector<Window> MeasureTurns(const Options& options, Count count) {
  std::vector<Window> turns;
  if (!WarmUp(count)) return turns;
  for (int turn = 0; turn < options.turns; ++turn) {
    Window w;
    const uint64_t first = count();
    const double cpu = bench::CpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    RunLoopFor(options.seconds * 1000);
    w.cpu = bench::CpuSeconds() - cpu;
    w.frames = count() - first;
    w.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    turns.push_back(w);
  }
  return turns;
}

double Median(const std::vector<Window>& turns, double (Window::*figure)() const) {
  std::vector<double> values;
  for (const Window& w : turns) values.push_back((w.*figure)());
  return bench::SpreadOf(values).median;
}

// A system folder as a first run makes it for 32 cameras, showing `split`.
bool PrepareSystem(int split) {
  if (recorder::PrepareSystemFolder({.cameras = kCameras}, "bench") !=
      recorder::FirstRunResult::kCreated)
    return false;
  dvr::config::ConfigFile().WriteInt("System", "INIT_SCR", split);
  std::ofstream(win::SystemRoot() / "m4sim.ini")
      << "[M4Sim]\nBoards=" << kCameras / 4 << "\nFrameRate=" << kFrameRate << "\n";
  return true;
}

struct RecorderRun {
  std::vector<Window> turns;  // frames: stored
  std::vector<bench::StoredFrame> frames;
};

RecorderRun RunRecorder(const Options& options, const DisplayKind& display, bool keepFrames) {
  RecorderRun run;
  const fs::path root = UseFreshRoot("bench-recording");
  if (PrepareSystem(display.split)) {
    const win::SYSTEMTIME started = win::GetLocalTime();
    {
      recorder::CRecorderCore core(LibraryFolder());
      if (core.Init(nullptr, false) == recorder::kStartOk) {
        core.resize(1024, 768);
        // Init shows the window; the run without a display hides it again.
        if (!display.shown) core.hide();
        core.Start();
        run.turns = MeasureTurns(options, [&] { return core.savedFrames(); });
        if (!options.shots.empty() && display.shown && !run.turns.empty()) {
          std::error_code ec;
          fs::create_directories(options.shots, ec);
          // What the screen shows of the window (the backing store as
          // painted), not a fresh rendering of the widgets.
          RunLoopFor(100);
          QScreen* screen = core.window()->screen();
          if (screen)
            screen->grabWindow(core.window()->winId())
                .save(QString::fromStdString(
                    (options.shots / ("split" + std::string(display.name) + ".png")).string()));
        }
        core.Stop(false);
        core.StopAll(recorder::kExitUser, false);
      }
    }
    if (keepFrames) run.frames = bench::ReadBack(started, kCameras);
  }
  std::error_code ec;
  fs::remove_all(root, ec);
  return run;
}

// The simulated board alone, set up and set going as the recorder sets it
// (the cameras' settings, capture and the preview of the split), with
// callbacks that only count the pictures: the simulated hardware's work.
std::atomic<uint64_t> boardPictures{0};

std::vector<Window> RunBoardAlone(const Options& options, const DisplayKind& display) {
  const fs::path root = UseFreshRoot("bench-board");
  std::vector<Window> turns;
  if (PrepareSystem(display.split)) {
    dvr::config::CConfigStore config;
    config.Load();
    const auto& s = *config.GetSystemRecord();
    boards::CCaptureBoard board([](std::string_view) {}, LibraryFolder());
    if (board.Open(s.boardType, s.imageFormat, s.videoStandard, s.overlayBoard, s.speakOut,
                   kCameras, recorder::BoardSettingsOf(config.GetCameraRecords(), kCameras),
                   nullptr, +[](void*, tagM4_PREVIEW_FRAME*) {},
                   +[](void*, tagM4_ENCODE_FRAME* f) {
                     if (f->kind <= M4_KIND_INTER_FRAME && f->length > 0) ++boardPictures;
                   }) == 1) {
      board.SetPreviewSplitAndStartCh(display.split, 0);
      board.StartPreview(0);
      board.StartCapture(-1);
      turns = MeasureTurns(options, [] { return boardPictures.load(); });
      board.StopPreview(nullptr);
      board.StopCapture(-1);
      board.Close();
    }
  }
  std::error_code ec;
  fs::remove_all(root, ec);
  return turns;
}

// Per stored frame: the peer's and the writer's CPU, the medians of turns.
// The peer is measured over a steady window as the recorder is, its
// start-up left out: 32 processes loading and probing their input cost as
// much as several seconds of their recording, and that cost moved by a
// second of CPU from one turn to the next. Its whole run, start-up
// included, is printed beside.
struct References {
  double peer = -1, peerWhole = -1, writer = -1, writerTightLoop = -1;
  double peerWindow = 0;  // seconds
};

// The database writer alone storing `frames` into a fresh system folder:
// its CPU seconds, negative when it refused a frame.
double StoreAlone(std::span<const bench::StoredFrame> frames, bench::Feeding feeding) {
  const fs::path alone = UseFreshRoot("bench-store-alone");
  const double cpu = bench::StoreAlone(frames, feeding, kFrameRate);
  std::error_code ec;
  fs::remove_all(alone, ec);
  return cpu;
}

References MeasureReferences(const Options& options,
                             const std::vector<bench::StoredFrame>& frames) {
  References r;
  std::vector<double> peers, wholes, writers, tightLoops;
  const fs::path folder = UseFreshRoot("bench-peer");
  // The streams last the window, the processes' start-up (32 at once take
  // up to 3 s before the last has opened its output) and the half second
  // -re reads at once, and a second to spare.
  constexpr double kPeerStartUp = 3.5, kPeerSpare = 1.0;
  const auto streams = bench::DumpStreams(
      frames, kCameras, size_t(kFrameRate * (options.seconds + kPeerStartUp + kPeerSpare)),
      folder);
  const double streamSeconds = double(streams.shortest) / kFrameRate;
  r.peerWindow = streamSeconds - kPeerStartUp - kPeerSpare;
  if (streams.files.size() != kCameras || r.peerWindow < 1) {
    std::fprintf(stderr, "bench_recording: the recording is too short for the peer's streams\n");
    return r;
  }
  for (int turn = 0; turn < options.turns; ++turn) {
    bench::PeerCost cost;
    if (!bench::RunPeerRecorders(streams.files, folder / ("turn" + std::to_string(turn)),
                                 r.peerWindow, cost))
      return r;
    // Each process reads its camera at the stream's own pace (-re), 30
    // frames a second, which is what the window's frames are counted by:
    // none may have read faster.
    if (cost.wholeSeconds < streamSeconds * 0.9) {
      std::fprintf(stderr, "bench_recording: the peers took %.1f s for %.1f s of streams\n",
                   cost.wholeSeconds, streamSeconds);
      return r;
    }
    peers.push_back(cost.steadyCpu / (double(kCameras) * kFrameRate * cost.steadySeconds));
    wholes.push_back(cost.wholeCpu / double(streams.frames));
  }
  const auto paced = bench::LastSeconds(frames, options.seconds);
  for (int turn = 0; turn < options.turns; ++turn) {
    const double cpu = StoreAlone(paced, bench::Feeding::kBoardPace);
    const double tight = StoreAlone(frames, bench::Feeding::kTightLoop);
    if (cpu < 0 || tight < 0) return r;
    writers.push_back(cpu / double(paced.size()));
    tightLoops.push_back(tight / double(frames.size()));
  }
  std::error_code ec;
  fs::remove_all(folder, ec);
  if (!peers.empty()) r.peer = bench::SpreadOf(peers).median;
  if (!wholes.empty()) r.peerWhole = bench::SpreadOf(wholes).median;
  if (!writers.empty()) r.writer = bench::SpreadOf(writers).median;
  if (!tightLoops.empty()) r.writerTightLoop = bench::SpreadOf(tightLoops).median;
  return r;
}

const char* Verdict(double figure, double goal) { return figure <= goal ? "met" : "MISSED"; }

Options ParseOptions(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--turns") == 0 && i + 1 < argc) o.turns = std::max(1, std::atoi(argv[++i]));
    else if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc) o.only = argv[++i];
    else if (std::strcmp(argv[i], "--shots") == 0 && i + 1 < argc) o.shots = argv[++i];
    else o.seconds = std::max(1, std::atoi(argv[i]));
  }
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = ParseOptions(argc, argv);
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);

  struct Result {
    const DisplayKind* display;
    RecorderRun recorder;
    std::vector<Window> board;
  };
  std::vector<Result> results;
  for (const DisplayKind& display : kDisplays) {
    if (!options.only.empty() && options.only != display.name) continue;
    const bool last = std::string(display.name) == "none" || !options.only.empty();
    Result r{&display, RunRecorder(options, display, last), RunBoardAlone(options, display)};
    if (r.recorder.turns.empty() || r.board.empty()) {
      std::fprintf(stderr, "bench_recording: the run of display %s failed\n", display.name);
      return 1;
    }
    results.push_back(std::move(r));
  }
  const std::vector<bench::StoredFrame>& frames = results.back().recorder.frames;
  if (frames.empty()) {
    std::fprintf(stderr, "bench_recording: nothing was stored\n");
    return 1;
  }
  const References refs = MeasureReferences(options, frames);
  if (refs.peer <= 0 || refs.writer <= 0) return 1;

  double bytes = 0;
  for (const auto& f : frames) bytes += f.header.dataLength;
  std::printf("%d cameras at %d frames a second (first-run settings, %.0f bytes a frame); "
              "medians of %d turns of %d s\n",
              kCameras, kFrameRate, bytes / double(frames.size()), options.turns, options.seconds);
  std::printf("peer (%d ffmpeg -c copy recorders, their CPU over %.1f s of steady recording): %.1f us "
              "a frame\n  (information: their whole runs, start-up included: %.1f us a frame)\n",
              kCameras, refs.peerWindow, refs.peer * 1e6, refs.peerWhole * 1e6);
  std::printf("database writer alone at the board's pace (one thread, a round of cameras every "
              "frame interval, the last %d s): %.1f us a frame\n",
              options.seconds, refs.writer * 1e6);
  std::printf("  (information: the writer alone in a tight loop over all %zu frames: %.1f us a "
              "frame)\n",
              frames.size(), refs.writerTightLoop * 1e6);

  // The recorder's own CPU a second: its process less the board alone.
  auto own = [](const Result& r) {
    return Median(r.recorder.turns, &Window::CpuRate) - Median(r.board, &Window::CpuRate);
  };
  const Result* hidden = nullptr;
  for (const Result& r : results)
    if (!r.display->shown) hidden = &r;
  for (const Result& r : results) {
    const double stored = Median(r.recorder.turns, &Window::Rate);
    const double delivered = Median(r.board, &Window::Rate);
    const double perFrame = own(r) / stored;
    const double peerRatio = perFrame / refs.peer;
    std::printf("%s: recorder %.1f us a frame (process %.1f%% of a core, the board alone %.1f%%); "
                "%.3f of the peer",
                r.display->shown ? (std::string("split ") + r.display->name).c_str()
                                 : "no camera drawn",
                perFrame * 1e6, Median(r.recorder.turns, &Window::CpuRate) * 100,
                Median(r.board, &Window::CpuRate) * 100, peerRatio);
    const double peerGoal = r.display->split == 4 ? 1.0 : !r.display->shown ? 0.1 : 0.25;
    if (r.display->split != 16) std::printf(" (goal %.2f or less: %s)", peerGoal, Verdict(peerRatio, peerGoal));
    if (!r.display->shown)
      std::printf("; %.2f of the writer (goal 2 or less: %s)", perFrame / refs.writer,
                  Verdict(perFrame / refs.writer, 2));
    std::printf("\n  stored %.1f frames a second, the board delivers %.1f (%s)\n", stored,
                delivered, stored >= delivered * 0.99 ? "nothing lost" : "FRAMES LOST");
    // Against the run with no camera drawn, whose board previews for the
    // same split: only split 33 compares.
    if (hidden && r.display->shown && r.display->split == hidden->display->split) {
      const double shown = double(r.display->visible) * kFrameRate;
      const double perPicture = (own(r) - own(*hidden)) / shown;
      std::printf("  display: %.1f us a picture shown (%.0f a second) (goal 40 or less: %s)\n",
                  perPicture * 1e6, shown, Verdict(perPicture * 1e6, 40));
    }
  }
  return 0;
}
