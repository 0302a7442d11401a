// bench_recording: what recording costs the recorder per frame against the
// recorded-video database alone, in one run.
//  (a) The recorder core on the simulated board, 32 cameras at 30 frames a
//      second, split 33 on an offscreen screen, recording continuously for
//      the given seconds: the process's CPU time from the start of capture
//      to the closed database, over the frames it stored; less the CPU time
//      of the simulated board alone run the same way (the hardware's work).
//  (b) The same frames, read back, appended straight to a fresh database
//      with SaveImageToDB (open to close): CPU time over the frames.
// Prints both and their ratio (a)/(b); the goal is 2 or less. (a) runs
// twice: with the display of split 33, and with the board's preview stopped
// (the recording path alone).
// Usage: bench_recording [seconds, default 20]

#include <stdlib.h>
#include <time.h>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/config/config_file.h"
#include "platform/recstore/mp4db.h"
#include "platform/win/paths.h"
#include "recorder/first_run.h"
#include "recorder/recorder_core.h"
#include "recorder/recorder_messages.h"
#include "recorder/start_cause.h"

namespace fs = std::filesystem;

namespace {

constexpr int kCameras = 32;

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

// (a): gives the CPU seconds; the start time of the recording in `started`.
// Without the display the board's preview is stopped once capture runs.
double RunRecorder(int seconds, bool display, win::SYSTEMTIME* started) {
  if (recorder::PrepareSystemFolder({.cameras = 16}, "bench") != recorder::FirstRunResult::kCreated)
    return -1;
  const dvr::config::ConfigFile file;
  file.WriteInt("System", "BD_CHANNEL", kCameras);
  file.WriteInt("System", "INIT_SCR", 33);
  for (int camera = 17; camera <= kCameras; ++camera) {
    const std::string section = dvr::config::Indexed("Camera", camera);
    file.WriteInt(section, "USE", 1);
    file.WriteString(section, "CAMERA_NAME", "CAM " + std::to_string(camera));
  }
  std::ofstream(win::SystemRoot() / "m4sim.ini") << "[M4Sim]\nBoards=8\nFrameRate=30\n";
  recorder::CRecorderCore core(LibraryFolder());
  if (core.Init(nullptr, false) != recorder::kStartOk) return -1;
  core.resize(1024, 768);
  *started = win::GetLocalTime();
  const double cpu = CpuSeconds();
  core.Start();
  if (!display) core.board().StopPreview(nullptr);
  QEventLoop loop;  // as the program's own loop: asleep between events
  QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
  loop.exec();
  core.Stop(false);
  core.StopAll(recorder::kExitUser, false);
  return CpuSeconds() - cpu;
}

// The simulated board alone, as the recorder sets it going (capture and
// the preview of split 33), with callbacks that do nothing: the CPU seconds
// of the simulated hardware, which the recorder's figure leaves out.
double RunBoardAlone(int seconds, bool display) {
  CCaptureBoard board([](std::string_view) {}, LibraryFolder());
  if (board.Open(2, 1, 0, 0, 0, kCameras, {}, nullptr, +[](void*, tagM4_PREVIEW_FRAME*) {},
                 +[](void*, tagM4_ENCODE_FRAME*) {}) != 1)
    return -1;
  board.SetPreviewSplitAndStartCh(33, 0);
  const double cpu = CpuSeconds();
  if (display) board.StartPreview(0);
  board.StartCapture(-1);
  QEventLoop loop;
  QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
  loop.exec();
  if (display) board.StopPreview(nullptr);
  board.StopCapture(-1);
  const double used = CpuSeconds() - cpu;
  board.Close();
  return used;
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
  double recorderCpu = -1, boardCpu = -1;
  std::vector<StoredFrame> frames;
};

Run RecordOnce(int seconds, bool display) {
  Run run;
  const fs::path root = UseFreshRoot("bench-recording");
  win::SYSTEMTIME started{};
  run.recorderCpu = RunRecorder(seconds, display, &started);
  run.boardCpu = RunBoardAlone(seconds, display);
  run.frames = ReadBack(started);
  std::error_code ec;
  fs::remove_all(root, ec);
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  const Run shown = RecordOnce(seconds, true);
  const Run hidden = RecordOnce(seconds, false);
  const fs::path alone = UseFreshRoot("bench-store-alone");
  const double storeCpu = shown.frames.empty() ? -1 : StoreAlone(shown.frames);
  std::error_code ec;
  fs::remove_all(alone, ec);
  for (const Run* run : {&shown, &hidden}) {
    if (run->recorderCpu < 0 || run->boardCpu < 0 || run->frames.empty() || storeCpu <= 0) {
      std::fprintf(stderr, "bench_recording: the run failed\n");
      return 1;
    }
  }
  const double n = static_cast<double>(shown.frames.size());
  double bytes = 0;
  for (const StoredFrame& f : shown.frames) bytes += f.header.dataLength;
  const double writer = storeCpu / n;
  std::printf("%d cameras, %d s, %zu frames stored (%.0f a second, %.0f bytes each)\n", kCameras,
              seconds, shown.frames.size(), n / seconds, bytes / n);
  std::printf("database writer alone: %.1f us a frame\n", writer * 1e6);
  for (const Run* run : {&shown, &hidden}) {
    const double frames = static_cast<double>(run->frames.size());
    const double own = (run->recorderCpu - run->boardCpu) / frames;
    std::printf("%s: recorder process %.1f us a frame, simulated board alone %.1f us,\n"
                "  recorder without the board %.1f us: ratio %.2f (goal 2 or less)\n",
                run == &shown ? "with the split-33 display" : "without the display",
                run->recorderCpu / frames * 1e6, run->boardCpu / frames * 1e6, own * 1e6,
                own / writer);
  }
  return 0;
}
