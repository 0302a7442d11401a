// Recordings made by the recorder under a faked wall clock, read back with
// the database's own reader: across midnight, with motion at a known time in
// each picture size, and around a ring of a few small volumes. The runs are
// sped up in the suite; DVR_RECORDING_RUN_SPEED=1 makes them in real time.

#include "tools/dvrrecord/recording_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>

#include "platform/audio/acm_converter.h"
#include "platform/audio/ima_adpcm.h"
#include "platform/win/tests/temp_root.h"
#include "recorder/tests/recorded_frames.h"
#include "tools/dvrrecord/child_process.h"

namespace recording_run {
namespace {

using recorder::testing::RecordedFrame;

std::filesystem::path Programs() { return std::getenv("DVR_TEST_BIN"); }

std::time_t At(const char* text) { return ParseLocalTime(text).value(); }

int64_t Ms(const char* text) { return static_cast<int64_t>(At(text)) * 1000; }

win::SYSTEMTIME Local(std::time_t t) { return win::SystemTimeFromTimeT(t); }

class RecordingRunTest : public win::testing::TempRootTest {
 protected:
  RunSettings Settings(int cameras, const char* from, const char* to, int speed) {
    RunSettings s;
    s.programs = Programs();
    s.cameras = cameras;
    s.from = At(from);
    s.to = At(to);
    const char* own = std::getenv("DVR_RECORDING_RUN_SPEED");
    s.speed = own != nullptr && std::atoi(own) > 0 ? std::atoi(own) : speed;
    return s;
  }
  // Reads every camera's pictures from `from` on with the database's reader:
  // there are some, each decodes, none is further than `gapMs` (of the faked
  // clock) from the one before; `more` checks the rest. Half a second of
  // real time is what a loaded machine may hold the recorder back.
  static void CheckCameras(int cameras, std::time_t from, int64_t gapMs,
                           const std::function<void(const std::vector<RecordedFrame>&)>& more) {
    recstore::CMP4DB reader;
    ASSERT_EQ(reader.OpenSearchDataBase(), 1);
    for (int camera = 0; camera < cameras; ++camera) {
      SCOPED_TRACE(camera);
      const std::vector<RecordedFrame> frames =
          recorder::testing::ReadCamera(reader, camera, Local(from));
      ASSERT_FALSE(frames.empty());
      int decoded = 0;
      for (const RecordedFrame& f : frames) decoded += f.decoded;
      EXPECT_EQ(decoded, static_cast<int>(frames.size()));
      EXPECT_LE(recorder::testing::LongestGap(frames), gapMs);
      more(frames);
    }
    reader.CloseSearchDataBase();
  }
  // Sound records of a camera from `from` on, as the boards give them: one
  // IMA ADPCM block each, decoded with the recorder's converter.
  struct Sound {
    int records = 0;
    int otherSize = 0;  // records that are not one 508-byte block
    double hertz = 0;   // of the decoded sound
  };
  static Sound SoundOf(int camera, std::time_t from) {
    Sound sound;
    recstore::CMP4DB reader;
    if (reader.OpenSearchDataBase() != 1) return sound;
    const win::SYSTEMTIME at = Local(from);
    recstore::tagSAVEPARAM header{};
    audio::CAcmConverter converter;
    converter.Open();
    std::vector<uint8_t> data;
    std::vector<int16_t> pcm;
    if (reader.MoveFirstPosition(recstore::kWithSound, camera, recstore::kAtOrAfterSecond, &at,
                                 &header, nullptr) != 0) {
      do {
        if (reader.GetCurrentHeader(&header, nullptr) == 0 || header.camera != camera) break;
        if (header.audio == 0) continue;
        ++sound.records;
        data.resize(header.dataLength);
        recstore::tagDB_DATA_POS place{};
        if (header.dataLength != audio::kImaBlockAlign ||
            reader.GetCurrentData(data.data(), header.dataLength, nullptr, 0, &place) == 0) {
          ++sound.otherSize;
          continue;
        }
        int16_t block[audio::kImaSamplesPerBlock];
        size_t produced = 0;
        converter.Convert(data.data(), data.size(), reinterpret_cast<uint8_t*>(block),
                          sizeof block, &produced);
        pcm.insert(pcm.end(), block, block + produced / 2);
      } while (reader.MoveNextPosition(nullptr, nullptr) == 0);
    }
    reader.CloseSearchDataBase();
    int rising = 0;
    for (size_t i = 1; i < pcm.size(); ++i) rising += pcm[i - 1] < 0 && pcm[i] >= 0;
    if (!pcm.empty()) sound.hertz = rising * 8000.0 / static_cast<double>(pcm.size());
    return sound;
  }
  // The local time a line of dvrlog gives for the first record holding `text`.
  static std::string LogTime(const std::string& log, const std::string& text) {
    const size_t at = log.find(text);
    if (at == std::string::npos) return {};
    const size_t line = log.rfind('\n', at) == std::string::npos ? 0 : log.rfind('\n', at) + 1;
    const size_t date = log.find(' ', line);
    return date == std::string::npos ? std::string() : log.substr(date + 1, 19);
  }
};

TEST_F(RecordingRunTest, FourCamerasAcrossMidnightFillTwoDaysAndSeveralVolumes) {
  RunSettings s = Settings(4, "2026-03-28 23:58", "2026-03-29 00:02", 20);
  s.volumeKiB = 512;
  s.sound = true;
  RecordingRun run(s);
  const RunResult result = run.Run();
  ASSERT_TRUE(result.ok()) << result.failure << "\n" << result.errors;
  EXPECT_EQ(result.exitStatus, 0);

  const Recorded recorded = run.Summarize();
  EXPECT_EQ(recorded.cameras, 4);
  EXPECT_EQ(recorded.dayIndexes, 2);
  EXPECT_GE(recorded.volumes, 4) << "about 6 MiB of pictures in volumes of 512 KiB";
  for (int minutes : recorded.minutes) EXPECT_GE(minutes, 4);

  const int64_t midnight = Ms("2026-03-29 00:00:00");
  CheckCameras(4, s.from, 500 * s.speed, [&](const std::vector<RecordedFrame>& frames) {
    EXPECT_LT(frames.front().ms, midnight - 10000) << "the start-up takes some of the first minute";
    EXPECT_GT(frames.back().ms, midnight + 60000);
    // The board paces its frames by the monotonic clock: 30 a second of real
    // time (fewer on a loaded machine), which are 1.5 a second of the faked
    // clock; paced by the faked clock they would be 20 times as many or few.
    const double realSeconds = (frames.back().ms - frames.front().ms) / 1000.0 / s.speed;
    EXPECT_GT(frames.size() / realSeconds, 10.0);
    EXPECT_LT(frames.size() / realSeconds, 40.0);
  });
  // About 12 s of real time at 7.9 blocks a second, less the start-up.
  for (int camera = 0; camera < 4; ++camera) {
    const Sound sound = SoundOf(camera, s.from);
    EXPECT_GT(sound.records, 40) << camera;
    EXPECT_EQ(sound.otherSize, 0) << camera;
    EXPECT_NEAR(sound.hertz, 300 + 50 * camera, 5) << camera;
  }

  const ProgramOutput log = RunProgram(Programs() / "dvrlog", {});
  ASSERT_EQ(log.status, 0) << log.output;
  // The log takes the faked clock; a loaded machine's start-up (20 times as
  // fast) may carry the start into the second minute.
  const std::string started = LogTime(log.output, "Recorder started");
  EXPECT_GE(started, "2026-03-28 23:58") << log.output;
  EXPECT_LT(started, "2026-03-29 00:00") << log.output;
  EXPECT_EQ(LogTime(log.output, "Recorder ended").substr(0, 16), "2026-03-29 00:02") << log.output;
}

// Blocks whose mean luma moved by more than this between two frames three
// apart changed; the grain of a still scene moves a block's mean by a few
// levels at most.
constexpr float kChange = 16.0f;
constexpr int kStride = 3;

// Each board gives its cameras one picture size; one run holds the three,
// a board each, with motion in the first camera of each board and none in
// the second.
TEST_F(RecordingRunTest, MotionMovesThePicturesInsideItsRegionOnlyWhileItLasts) {
  struct Board {
    int resolution, width, height;
  } const boards[] = {{0, 352, 240}, {2, 704, 240}, {4, 704, 480}};
  constexpr int kX = 20, kY = 20, kW = 60, kH = 40;
  RunSettings s = Settings(12, "2026-03-28 12:00:00", "2026-03-28 12:00:45", 5);
  s.stepsFromCapture = true;
  for (int b = 0; b < 3; ++b) {
    const std::string moving = std::to_string(b * 4 + 1);
    s.settings.push_back({"Camera" + moving, "Image_Resolution",
                          std::to_string(boards[b].resolution)});
    s.steps.push_back({std::chrono::seconds(10), "motion " + moving + " 20 20 60 40"});
    s.steps.push_back({std::chrono::seconds(30), "motion " + moving + " off"});
  }
  RecordingRun run(s);
  const RunResult result = run.Run();
  ASSERT_TRUE(result.ok()) << result.failure << "\n" << result.errors;
  ASSERT_EQ(result.steps.size(), 6u);

  recstore::CMP4DB reader;
  ASSERT_EQ(reader.OpenSearchDataBase(), 1);
  for (int b = 0; b < 3; ++b) {
    const Board& size = boards[b];
    SCOPED_TRACE(size.width * 1000 + size.height);
    // The steps ran in time order: the three "on" first, then the "off".
    const StepOutcome &start = result.steps[b], &stop = result.steps[3 + b];
    const recorder::testing::PictureShape shape{size.width, size.height, true};
    const int columns = size.width / 16, rows = size.height / 16;
    for (int camera = b * 4; camera < b * 4 + 2; ++camera) {
      SCOPED_TRACE(camera);
      const bool withMotion = camera == b * 4;
      std::vector<RecordedFrame> frames =
          recorder::testing::ReadCamera(reader, camera, Local(s.from), shape);
      std::erase_if(frames, [](const RecordedFrame& f) { return f.keyFrame == 2; });
      ASSERT_GT(frames.size(), 60u);
      int moving = 0, during = 0, insideOutside = 0, outsideRegion = 0;
      for (size_t i = kStride; i < frames.size(); ++i) {
        const RecordedFrame &x = frames[i - kStride], &y = frames[i];
        ASSERT_EQ(y.blockLuma.size(), static_cast<size_t>(columns * rows));
        const bool inWindow = x.ms >= start.doneMs && y.ms <= stop.sentMs;
        const bool outWindow = y.ms < start.sentMs || x.ms > stop.doneMs;
        bool regionChanged = false;
        for (int row = 0; row < rows / 2; ++row)
          for (int col = 0; col < columns; ++col) {
            const size_t k = static_cast<size_t>(row * columns + col);
            if (std::fabs(x.blockLuma[k] - y.blockLuma[k]) <= kChange) continue;
            const bool inRegion = col * 16 < kX + kW && col * 16 + 16 > kX && row * 16 < kY + kH &&
                                  row * 16 + 16 > kY;
            if (inRegion && withMotion)
              regionChanged = true;
            else
              ++outsideRegion;
          }
        if (inWindow) {
          ++during;
          moving += regionChanged;
        } else if (outWindow) {
          insideOutside += regionChanged;
        }
      }
      EXPECT_EQ(outsideRegion, 0) << "the still upper half stays still";
      EXPECT_EQ(insideOutside, 0) << "no motion before or after the command";
      if (withMotion) {
        std::printf("%dx%d: the region changed in %d of %d frame pairs of the motion\n", size.width,
                    size.height, moving, during);
        EXPECT_GT(during, 30);
        EXPECT_GE(moving, during * 8 / 10) << moving << " of " << during;
      }
    }
  }
  reader.CloseSearchDataBase();
}

TEST_F(RecordingRunTest, ARingOfFourSlotsWrapsAndItsNewestVolumesReadWhole) {
  RunSettings s = Settings(4, "2026-03-28 08:00:00", "2026-03-28 08:01:00", 10);
  s.volumeKiB = 512;  // each volume begins with every camera's key frame again
  s.slots = 4;
  s.stepsFromCapture = true;  // a minute of recording
  RecordingRun run(s);
  const RunResult result = run.Run();
  ASSERT_TRUE(result.ok()) << result.failure << "\n" << result.errors;
  const Recorded recorded = run.Summarize();
  EXPECT_EQ(recorded.volumes, 3) << "volume 0 is never recorded into";

  CheckCameras(4, s.from, 500 * s.speed, [&](const std::vector<RecordedFrame>& frames) {
    // The oldest volume left starts with a key frame stored again.
    const auto first = std::find_if(frames.begin(), frames.end(),
                                    [](const RecordedFrame& f) { return f.keyFrame != 2; });
    ASSERT_NE(first, frames.end());
    EXPECT_GT(first->ms, result.upMs + 2000) << "the oldest volumes were reused";
    EXPECT_GE(frames.back().ms, result.stopMs - 2000);
    EXPECT_NE(frames.front().keyFrame, 0);
  });
}

// Camera 2's holiday on 25 December holds "no recording" for the hours 0 to
// 10 only: it stores nothing until 11:00 and records again from then on, by
// the weekly schedule, while the other cameras record throughout.
TEST_F(RecordingRunTest, AHolidayHourOfNoRecordingEndsWithTheHour) {
  RunSettings s = Settings(3, "2026-12-25 10:58:00", "2026-12-25 11:01:00", 10);
  std::string offUntilEleven = "0";
  for (int hour = 1; hour <= 10; ++hour) offUntilEleven += ",0";
  s.settings.push_back({"Camera2", "Holiday_Count", "1"});
  s.settings.push_back({"Camera2", "Holiday_Data_1", "2026-12-25:" + offUntilEleven});
  RecordingRun run(s);
  const RunResult result = run.Run();
  ASSERT_TRUE(result.ok()) << result.failure << "\n" << result.errors;
  ASSERT_LT(result.upMs, Ms("2026-12-25 10:59:50")) << "the cameras captured before 11:00";

  // The minute maps: camera 2 has the minutes from 11:00 on only.
  const Recorded recorded = run.Summarize();
  EXPECT_GE(recorded.minutes[1], 1);
  EXPECT_LT(recorded.minutes[1], recorded.minutes[0]);
  EXPECT_EQ(recorded.minutes[2], recorded.minutes[0]);

  const std::time_t eleven = At("2026-12-25 11:00:00");
  recstore::CMP4DB reader;
  ASSERT_EQ(reader.OpenSearchDataBase(), 1);
  for (int camera = 0; camera < 3; ++camera) {
    SCOPED_TRACE(camera);
    const std::vector<RecordedFrame> before =
        recorder::testing::ReadCamera(reader, camera, Local(eleven - 60));
    const std::vector<RecordedFrame> after =
        recorder::testing::ReadCamera(reader, camera, Local(eleven));
    ASSERT_FALSE(after.empty());
    EXPECT_LT(after.front().ms, eleven * 1000 + 5000) << "recording within the hour's first seconds";
    EXPECT_GT(after.back().ms, eleven * 1000 + 30000);
    if (camera == 1) {
      // (The reader finds nothing from a minute the camera has no frame in.)
      EXPECT_TRUE(before.empty() || before.front().ms >= eleven * 1000)
          << "nothing stored in the holiday's hours";
    } else {
      ASSERT_FALSE(before.empty());
      EXPECT_LT(before.front().ms, eleven * 1000 - 50000);
    }
  }
  reader.CloseSearchDataBase();
}

}  // namespace
}  // namespace recording_run
