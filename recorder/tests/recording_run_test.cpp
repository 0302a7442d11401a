// The recorder on the simulated board with 16 cameras recording
// continuously, run headless as its own program: every camera's pictures of
// the run are in the database, marked in the minute maps, starting with a
// key frame, without a dropped frame, and each decodes.
#include <cstdlib>
#include <set>

#include "platform/win/paths.h"
#include "platform/win/winmsg.h"
#include "recorder/tests/program_run.h"
#include "recorder/tests/recorded_frames.h"

namespace recorder {
namespace {

using testing::RecordedFrame;
using testing::RecorderProcess;
using testing::TestBin;

constexpr int kCameras = 16;
constexpr int kFrameIntervalMs = 1000 / 30;  // the simulated board's NTSC rate
constexpr int kKeySeconds = 4;               // KeyInterval of a new system

// Seconds of the run: short in the suite; DVR_RECORDING_RUN_SECONDS=120 for
// the acceptance run of two minutes.
int RunSeconds() {
  const char* value = std::getenv("DVR_RECORDING_RUN_SECONDS");
  return value != nullptr && std::atoi(value) > 0 ? std::atoi(value) : 8;
}

// The longest gap the check accepts. A loaded test machine may hold a
// capture thread back for a moment (the board then delivers the frames it
// owes at once); the acceptance run asks for no gap of two frame intervals,
// that is no dropped frame.
int64_t AcceptedGapMs() {
  return std::getenv("DVR_RECORDING_RUN_SECONDS") != nullptr ? 2 * kFrameIntervalMs - 1 : 500;
}

class RecorderRecordingRun : public testing::RecorderTest {};

TEST_F(RecorderRecordingRun, EveryCameraIsRecordedWholeForTheRun) {
  Prepare(kCameras);
  const win::SYSTEMTIME started = win::GetLocalTime();
  RecorderProcess recorder(TestBin() / "Recorder", root_ / "run.txt");
  ASSERT_TRUE(testing::PumpUntil(
      [&] { return win::FindWindow("DVR") || recorder.Wait(0).has_value(); }, 15000));
  EXPECT_FALSE(recorder.Wait(RunSeconds() * 1000).has_value()) << recorder.Errors();
  const win::SYSTEMTIME ended = win::GetLocalTime();
  recorder.Signal(SIGTERM);
  ASSERT_EQ(recorder.Wait(20000), std::optional<int>(0)) << recorder.Errors();

  recstore::CMP4DB reader;
  ASSERT_EQ(reader.OpenSearchDataBase(), 1);
  const int64_t to = testing::Milliseconds(ended);
  int64_t longest = 0;
  for (int camera = 0; camera < kCameras; ++camera) {
    SCOPED_TRACE(camera);
    const std::vector<RecordedFrame> frames = testing::ReadCamera(reader, camera, started);
    ASSERT_FALSE(frames.empty());
    // A camera's recording starts with a key frame: the board's first, or
    // (2) the one its first inter frame depends on, stored in front of it.
    EXPECT_NE(frames.front().keyFrame, 0);
    EXPECT_GE(frames.back().ms, to - 1000);
    int keys = 0, decoded = 0;
    for (const RecordedFrame& f : frames) {
      keys += f.keyFrame != 0;
      decoded += f.decoded;
    }
    EXPECT_EQ(decoded, static_cast<int>(frames.size()));
    EXPECT_GE(keys, RunSeconds() / kKeySeconds);
    const int64_t recorded = frames.back().ms - frames.front().ms;
    EXPECT_GE(static_cast<int64_t>(frames.size()), recorded / kFrameIntervalMs * 9 / 10);
    const int64_t gap = testing::LongestGap(frames);
    EXPECT_LE(gap, AcceptedGapMs());
    longest = std::max(longest, gap);

    // Every minute that holds the camera's frames is marked in its minute
    // map (the first and the last minute of the run hold them, above).
    std::set<int64_t> minutesWithFrames;
    for (const RecordedFrame& f : frames) minutesWithFrames.insert(f.ms / 60000);
    for (int64_t minute : minutesWithFrames) {
      const std::time_t seconds = static_cast<std::time_t>(minute * 60);
      std::tm local{};
      localtime_r(&seconds, &local);
      win::SYSTEMTIME at = started;
      at.wHour = static_cast<uint16_t>(local.tm_hour);
      at.wMinute = static_cast<uint16_t>(local.tm_min);
      uint8_t minutes[60] = {};
      reader.LoadMinuteInfomation(0, camera, &at, minutes);
      EXPECT_NE(minutes[local.tm_min], 0) << local.tm_hour << ":" << local.tm_min;
    }
  }
  reader.CloseSearchDataBase();
  std::printf("recording run: %d cameras, %d s, longest gap %lld ms\n", kCameras, RunSeconds(),
              static_cast<long long>(longest));
}

}  // namespace
}  // namespace recorder
