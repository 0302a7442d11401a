// bench_recording: what recording costs a user, in one run. 32 simulated
// cameras at 30 frames a second, every camera with its first-run settings.
// The run is made of rounds. A round measures every figure below once, back
// to back within a minute or two, and takes each ratio within itself: this
// machine's speed drifts over minutes, and two sides measured minutes apart
// would compare the drift as much as the programs. A verdict is the median
// over the rounds of its ratio, printed with the ratio of every round.
//  - The recorder's whole process, CPU time per stored frame, with the
//    display as the recorder runs it (split 33, 16 and 4, the window shown
//    on an offscreen screen) and with no camera drawn (the window hidden; the
//    board's preview runs, as it always does): a fresh recorder a display a
//    round, warmed up, then one turn. The simulated board's own work (its CPU
//    time alone, set up the same way, warmed up and measured for one turn
//    right after) is subtracted, as real hardware would do it.
//  - The peer: the frames the first round stored with no camera drawn,
//    dumped once to one stream a camera and recorded in every round by 32
//    `ffmpeg -re -f m4v -i CAMERA -c copy -f segment -segment_time 60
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
// Every absolute figure is the median over the rounds, printed with the
// frames stored a second beside the frames the board handed to the recorder
// in the same turn (none may be lost) and, as information, what the board
// alone delivers.
// Usage: bench_recording [seconds a turn, default 6] [--turns N rounds, default 3]
//          [--only 33|16|4|none] (that display alone, to profile it)
//          [--shots FOLDER] (a screenshot of each display, from the first round)

#include <stdlib.h>
#include <time.h>

#include <QApplication>
#include <QEventLoop>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "bench/recording/peer_recorder.h"
#include "bench/recording/stored_frames.h"
#include "bench/support/arguments.h"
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

// A folder of its own under the temporary folder; the bench stops, saying
// why, when none can be made.
fs::path FreshFolder(const char* name) {
  std::string pattern = (fs::temp_directory_path() / name).string() + "-XXXXXX";
  if (!::mkdtemp(pattern.data())) {
    std::fprintf(stderr, "bench_recording: cannot make the folder %s: %s\n", pattern.c_str(),
                 std::strerror(errno));
    std::exit(1);
  }
  return pattern;
}

fs::path UseFreshRoot(const char* name) {
  const fs::path root = FreshFolder(name);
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
  uint64_t delivered = 0;  // the frames `frames` came from
  bool measured() const { return seconds > 0; }
  double CpuRate() const { return seconds > 0 ? cpu / seconds : 0; }
  double Rate() const { return seconds > 0 ? double(frames) / seconds : 0; }
  double DeliveredRate() const { return seconds > 0 ? double(delivered) / seconds : 0; }
};

// One turn after the warm-up, counting what it measures and what that came
// from; not measured when nothing came. The counts are read in that order
// at both ends: a frame delivered and not yet counted at the end is one of
// those under way.
template <typename Count, typename Delivered>
Window MeasureTurn(const Options& options, Count count, Delivered delivered) {
  Window w;
  if (!WarmUp(count)) return w;
  const uint64_t first = count(), firstDelivered = delivered();
  const double cpu = bench::CpuSeconds();
  const auto start = std::chrono::steady_clock::now();
  RunLoopFor(options.seconds * 1000);
  w.cpu = bench::CpuSeconds() - cpu;
  w.frames = count() - first;
  w.delivered = delivered() - firstDelivered;
  w.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return w;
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

// The peer's streams last its window, the processes' start-up (32 at once
// take up to 3 s before the last has opened its output) and the half second
// -re reads at once, and a second to spare.
constexpr double kPeerStartUp = 3.5, kPeerSpare = 1.0;

size_t PeerStreamFrames(const Options& options) {
  return size_t(kFrameRate * (options.seconds + kPeerStartUp + kPeerSpare));
}

// What the screen shows of the window (the backing store as painted), not a
// fresh rendering of the widgets, into FOLDER/split<name>.png.
void SaveShot(recorder::CRecorderCore& core, const fs::path& folder, const DisplayKind& display) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  RunLoopFor(100);
  QScreen* screen = core.window()->screen();
  if (screen)
    screen->grabWindow(core.window()->winId())
        .save(QString::fromStdString(
            (folder / ("split" + std::string(display.name) + ".png")).string()));
}

struct RecorderRun {
  Window turn;  // frames: stored
  std::vector<bench::StoredFrame> frames;
};

// One recorder turn with `display`. With `keepFrames` it records on after
// the turn until it holds the peer's streams (and a second a camera to
// spare for each stream's first key frame), and reads back what it stored.
// A screenshot goes to `shots` unless empty.
RecorderRun RunRecorder(const Options& options, const DisplayKind& display, bool keepFrames,
                        const fs::path& shots) {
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
        run.turn = MeasureTurn(
            options, [&] { return core.savedFrames(); }, [&] { return core.deliveredFrames(); });
        if (!shots.empty() && display.shown && run.turn.measured()) SaveShot(core, shots, display);
        const uint64_t wanted = uint64_t(kCameras) * (PeerStreamFrames(options) + kFrameRate);
        while (keepFrames && run.turn.measured() && core.savedFrames() < wanted) RunLoopFor(50);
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

Window RunBoardAlone(const Options& options, const DisplayKind& display) {
  const fs::path root = UseFreshRoot("bench-board");
  Window turn;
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
      boardPictures = 0;
      board.SetPreviewSplitAndStartCh(display.split, 0);
      board.StartPreview(0);
      board.StartCapture(-1);
      const auto pictures = [] { return boardPictures.load(); };
      turn = MeasureTurn(options, pictures, pictures);
      board.StopPreview(nullptr);
      board.StopCapture(-1);
      board.Close();
    }
  }
  std::error_code ec;
  fs::remove_all(root, ec);
  return turn;
}

// The peer's streams, dumped once and recorded by every round; the folder
// goes with them.
struct PeerStreams {
  fs::path folder;
  bench::DumpedStreams dumped;
  double seconds = 0;  // the shortest stream's length
  double window = 0;   // the steady window measured of each run
  PeerStreams() = default;
  PeerStreams(const PeerStreams&) = delete;
  PeerStreams& operator=(const PeerStreams&) = delete;
  ~PeerStreams() {
    std::error_code ec;
    if (!folder.empty()) fs::remove_all(folder, ec);
  }
};

// False when the streams are too short for a window of a second.
bool DumpPeerStreams(const Options& options, const std::vector<bench::StoredFrame>& frames,
                     PeerStreams& streams) {
  streams.folder = FreshFolder("bench-peer");
  streams.dumped = bench::DumpStreams(frames, kCameras, PeerStreamFrames(options), streams.folder);
  streams.seconds = double(streams.dumped.shortest) / kFrameRate;
  streams.window = streams.seconds - kPeerStartUp - kPeerSpare;
  if (streams.dumped.files.size() == kCameras && streams.window >= 1) return true;
  std::fprintf(stderr, "bench_recording: the recording is too short for the peer's streams\n");
  return false;
}

// One round's references, per stored frame. The peer is measured over a
// steady window as the recorder is, its start-up left out: 32 processes
// loading and probing their input cost as much as several seconds of their
// recording, and that cost moved by a second of CPU from one turn to the
// next. Its whole run, start-up included, is kept beside.
struct References {
  double peer = -1, peerWhole = -1, writer = -1, writerTightLoop = -1;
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

// False when a peer failed or read faster than its stream's pace, or the
// writer refused a frame.
bool MeasureReferences(const Options& options, const PeerStreams& streams,
                       const std::vector<bench::StoredFrame>& frames, int round,
                       References& r) {
  bench::PeerCost cost;
  if (!bench::RunPeerRecorders(streams.dumped.files,
                               streams.folder / ("round" + std::to_string(round)), streams.window,
                               cost))
    return false;
  // Each process reads its camera at the stream's own pace (-re), 30 frames
  // a second, which is what the window's frames are counted by: none may
  // have read faster.
  if (cost.wholeSeconds < streams.seconds * 0.9) {
    std::fprintf(stderr, "bench_recording: the peers took %.1f s for %.1f s of streams\n",
                 cost.wholeSeconds, streams.seconds);
    return false;
  }
  r.peer = cost.steadyCpu / (double(kCameras) * kFrameRate * cost.steadySeconds);
  r.peerWhole = cost.wholeCpu / double(streams.dumped.frames);
  const auto paced = bench::LastSeconds(frames, options.seconds);
  const double cpu = StoreAlone(paced, bench::Feeding::kBoardPace);
  const double tight = StoreAlone(frames, bench::Feeding::kTightLoop);
  if (cpu < 0 || tight < 0) return false;
  r.writer = cpu / double(paced.size());
  r.writerTightLoop = tight / double(frames.size());
  return true;
}

// One round: a recorder turn and a board turn for each display run, in
// their order, and the references.
struct Round {
  std::vector<Window> recorder, board;
  References refs;

  // The recorder's own CPU a second with display `d`: its process less the
  // board alone.
  double OwnCpuRate(size_t d) const { return recorder[d].CpuRate() - board[d].CpuRate(); }
  double PerFrame(size_t d) const { return OwnCpuRate(d) / recorder[d].Rate(); }
};

// A figure of each round.
template <typename Figure>
std::vector<double> EachRound(const std::vector<Round>& rounds, Figure figure) {
  std::vector<double> values;
  for (const Round& r : rounds) values.push_back(figure(r));
  return values;
}

double MedianOf(const std::vector<double>& values) { return bench::SpreadOf(values).median; }

// " (rounds: 0.30 0.31 0.33)", each value times `scale`.
std::string RoundsOf(const std::vector<double>& values, const char* format, double scale = 1) {
  std::string text = " (rounds:";
  for (double v : values) {
    char one[32];
    std::snprintf(one, sizeof one, format, v * scale);
    text += ' ';
    text += one;
  }
  return text + ")";
}

const char* Verdict(double figure, double goal) { return figure <= goal ? "met" : "MISSED"; }

void PrintReferences(const Options& options, const std::vector<Round>& rounds,
                     const PeerStreams& streams, const std::vector<bench::StoredFrame>& frames) {
  double bytes = 0;
  for (const auto& f : frames) bytes += f.header.dataLength;
  std::printf("%d cameras at %d frames a second (first-run settings, %.0f bytes a frame); "
              "medians of %d rounds, each a turn of %d s of every run below, back to back\n",
              kCameras, kFrameRate, bytes / double(frames.size()), options.turns, options.seconds);
  const auto peers = EachRound(rounds, [](const Round& r) { return r.refs.peer; });
  const auto writers = EachRound(rounds, [](const Round& r) { return r.refs.writer; });
  std::printf("peer (%d ffmpeg -c copy recorders, their CPU over %.1f s of steady recording): %.1f us "
              "a frame%s\n  (information: their whole runs, start-up included: %.1f us a frame)\n",
              kCameras, streams.window, MedianOf(peers) * 1e6, RoundsOf(peers, "%.1f", 1e6).c_str(),
              MedianOf(EachRound(rounds, [](const Round& r) { return r.refs.peerWhole; })) * 1e6);
  std::printf("database writer alone at the board's pace (one thread, a round of cameras every "
              "frame interval, the last %d s): %.1f us a frame%s\n",
              options.seconds, MedianOf(writers) * 1e6, RoundsOf(writers, "%.1f", 1e6).c_str());
  std::printf("  (information: the writer alone in a tight loop over all %zu frames: %.1f us a "
              "frame)\n",
              frames.size(),
              MedianOf(EachRound(rounds, [](const Round& r) { return r.refs.writerTightLoop; })) *
                  1e6);
}

// The figures of display `d` (the run with no camera drawn at `hidden`, or
// none when it was not run).
void PrintDisplay(const std::vector<Round>& rounds, const std::vector<const DisplayKind*>& run,
                  size_t d, std::optional<size_t> hidden) {
  const DisplayKind& display = *run[d];
  auto median = [&](auto figure) { return MedianOf(EachRound(rounds, figure)); };
  const double stored = median([&](const Round& r) { return r.recorder[d].Rate(); });
  const double delivered = median([&](const Round& r) { return r.recorder[d].DeliveredRate(); });
  const double boardAlone = median([&](const Round& r) { return r.board[d].Rate(); });
  // Each camera may have a frame under way when a turn ends.
  bool lost = false;
  for (const Round& r : rounds)
    lost = lost || r.recorder[d].frames + kCameras < r.recorder[d].delivered;
  const auto peerRatios =
      EachRound(rounds, [&](const Round& r) { return r.PerFrame(d) / r.refs.peer; });
  const double peerRatio = MedianOf(peerRatios);
  std::printf("%s: recorder %.1f us a frame (process %.1f%% of a core, the board alone %.1f%%); "
              "%.3f of the peer%s",
              display.shown ? (std::string("split ") + display.name).c_str() : "no camera drawn",
              median([&](const Round& r) { return r.PerFrame(d); }) * 1e6,
              median([&](const Round& r) { return r.recorder[d].CpuRate(); }) * 100,
              median([&](const Round& r) { return r.board[d].CpuRate(); }) * 100, peerRatio,
              RoundsOf(peerRatios, "%.3f").c_str());
  const double peerGoal = display.split == 4 ? 1.0 : !display.shown ? 0.1 : 0.25;
  if (display.split != 16)
    std::printf(" (goal %.2f or less: %s)", peerGoal, Verdict(peerRatio, peerGoal));
  if (!display.shown) {
    const auto writerRatios =
        EachRound(rounds, [&](const Round& r) { return r.PerFrame(d) / r.refs.writer; });
    const double writerRatio = MedianOf(writerRatios);
    std::printf("; %.2f of the writer%s (goal 2 or less: %s)", writerRatio,
                RoundsOf(writerRatios, "%.2f").c_str(), Verdict(writerRatio, 2));
  }
  std::printf("\n  stored %.1f frames a second of the %.1f the board delivered in the same turn "
              "(%s); the board alone delivers %.1f\n",
              stored, delivered, lost ? "FRAMES LOST" : "nothing lost", boardAlone);
  // Against the run with no camera drawn, whose board previews for the
  // same split: only split 33 compares.
  if (hidden && display.shown && display.split == run[*hidden]->split) {
    const double shown = double(display.visible) * kFrameRate;
    const auto perPicture = EachRound(rounds, [&](const Round& r) {
      return (r.OwnCpuRate(d) - r.OwnCpuRate(*hidden)) / shown;
    });
    const double perPictureUs = MedianOf(perPicture) * 1e6;
    std::printf("  display: %.1f us a picture shown (%.0f a second)%s (goal 40 or less: %s)\n",
                perPictureUs, shown, RoundsOf(perPicture, "%.1f", 1e6).c_str(),
                Verdict(perPictureUs, 40));
  }
}

// The displays to run: all, or the one --only names.
std::vector<const DisplayKind*> DisplaysToRun(const Options& options) {
  std::vector<const DisplayKind*> run;
  for (const DisplayKind& display : kDisplays)
    if (options.only.empty() || options.only == display.name) run.push_back(&display);
  return run;
}

constexpr const char* kUsage =
    "usage: bench_recording [seconds a turn, default 6] [--turns N rounds, default 3]\n"
    "         [--only 33|16|4|none] [--shots FOLDER]\n";

// The options; an argument that is not one ends the program with its usage.
Options ParseOptions(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const bool valued = i + 1 < argc;
    if (std::strcmp(argv[i], "--help") == 0) {
      std::fputs(kUsage, stdout);
      std::exit(0);
    } else if (std::strcmp(argv[i], "--turns") == 0 && valued) {
      o.turns = bench::CountArgument("bench_recording", "--turns", argv[++i], 1, 100);
    } else if (std::strcmp(argv[i], "--only") == 0 && valued) {
      o.only = argv[++i];
    } else if (std::strcmp(argv[i], "--shots") == 0 && valued) {
      o.shots = argv[++i];
    } else if (argv[i][0] == '-') {
      std::fprintf(stderr, "bench_recording: no option %s\n%s", argv[i], kUsage);
      std::exit(2);
    } else {
      o.seconds = bench::CountArgument("bench_recording", "seconds a turn", argv[i], 1, 3600);
    }
  }
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = ParseOptions(argc, argv);
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);

  const std::vector<const DisplayKind*> run = DisplaysToRun(options);
  if (run.empty()) {
    std::fprintf(stderr, "bench_recording: no display is called %s\n", options.only.c_str());
    return 1;
  }
  std::optional<size_t> hidden;
  for (size_t d = 0; d < run.size(); ++d)
    if (!run[d]->shown) hidden = d;
  // The peer and the writer alone are fed what the last display's run of
  // the first round stored (the run with no camera drawn, unless --only).
  std::vector<bench::StoredFrame> frames;
  PeerStreams streams;
  std::vector<Round> rounds;
  for (int k = 0; k < options.turns; ++k) {
    Round round;
    for (const DisplayKind* display : run) {
      const bool keepFrames = k == 0 && display == run.back();
      RecorderRun recorder =
          RunRecorder(options, *display, keepFrames, k == 0 ? options.shots : fs::path());
      const Window board = RunBoardAlone(options, *display);
      if (!recorder.turn.measured() || !board.measured()) {
        std::fprintf(stderr, "bench_recording: the run of display %s failed\n", display->name);
        return 1;
      }
      if (keepFrames) frames = std::move(recorder.frames);
      round.recorder.push_back(recorder.turn);
      round.board.push_back(board);
    }
    if (k == 0) {
      if (frames.empty()) {
        std::fprintf(stderr, "bench_recording: nothing was stored\n");
        return 1;
      }
      if (!DumpPeerStreams(options, frames, streams)) return 1;
    }
    if (!MeasureReferences(options, streams, frames, k, round.refs)) return 1;
    rounds.push_back(std::move(round));
  }

  PrintReferences(options, rounds, streams, frames);
  for (size_t d = 0; d < run.size(); ++d) PrintDisplay(rounds, run, d, hidden);
  return 0;
}
