// The MP4 writer on the shared recording: each camera over the whole span
// (midnight and the volume changes), read back with ffprobe and ffmpeg.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <vector>

#include "platform/recstore/avi_save_db.h"
#include "platform/recstore/mp4db.h"
#include "platform/win/paths.h"
#include "replay/engine/tests/replay_recording.h"
#include "tools/dvrrecord/child_process.h"

namespace replay {
namespace {

namespace fs = std::filesystem;
using recstore::tagSAVEPARAM;
using win::SYSTEMTIME;

int64_t Ms(const SYSTEMTIME& t) {
  return int64_t(win::TimeTFromSystemTime(t).value_or(0)) * 1000 + t.wMilliseconds;
}

struct Walked {
  int pictures = 0;  // what an MP4 file should hold
  int64_t firstMs = -1, lastMs = -1;
  int sounds = 0;
};

// Writes every frame of the camera, from its first of the recording's first
// day to the end, into the writer.
Walked WriteCamera(int camera, recstore::CAVISaveDB& writer) {
  recstore::CMP4DB db;
  Walked w;
  if (db.OpenSearchDataBase() != 1) return w;
  SYSTEMTIME day{2026, 3, 0, 28, 0, 0, 0, 0};
  tagSAVEPARAM h{};
  if (db.MoveFirstPosition(recstore::kWithSound, camera, recstore::kFirstOfDay, &day, &h,
                           nullptr) == 0)
    return w;
  std::vector<uint8_t> data(409'600);
  do {
    if (!db.GetCurrentHeader(&h, nullptr) || h.camera != camera) continue;
    if (db.GetCurrentData(data.data(), data.size(), nullptr, 0, nullptr) == 0) continue;
    if (h.audio == 0) {
      // Pictures from the first key frame; key frames stored again are repeats.
      const bool counted = w.pictures > 0 ? h.keyFrame != 2 : h.keyFrame != 0;
      if (counted) {
        ++w.pictures;
        if (w.firstMs < 0) w.firstMs = Ms(h.time);
        w.lastMs = Ms(h.time);
      }
    } else {
      ++w.sounds;
    }
    EXPECT_EQ(writer.SaveImage(&h, data.data(), nullptr, nullptr), 1);
  } while (db.MoveNextPosition(nullptr, nullptr) == 0);
  return w;
}

std::map<std::string, std::string> Probe(const fs::path& file, const std::string& stream) {
  const auto probe = recording_run::RunProgram(
      "/usr/bin/ffprobe", {"-v", "error", "-count_frames", "-select_streams", stream,
                           "-show_entries",
                           "stream=codec_name,width,height,nb_read_frames,duration,sample_rate",
                           "-of", "default=nw=1", file.string()},
      {}, 60000);
  std::map<std::string, std::string> values;
  std::istringstream lines(probe.output);
  for (std::string line; std::getline(lines, line);)
    if (const size_t eq = line.find('='); eq != std::string::npos)
      values[line.substr(0, eq)] = line.substr(eq + 1);
  return values;
}

class RecordedMp4 : public testing::RecordedTest {};

TEST_F(RecordedMp4, EachCameraOverTheWholeSpan) {
  if (!fs::exists("/usr/bin/ffprobe")) GTEST_SKIP() << "no ffprobe";
  const fs::path out = fs::temp_directory_path() / ("mp4-export-" + std::to_string(::getpid()));
  fs::create_directories(out);
  struct Case {
    int camera;
    bool sound;
  } cases[] = {{0, true}, {2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.camera);
    const fs::path file = out / "Temp.avi";  // the work file's name: MP4 all the same
    recstore::CAVISaveDB writer;
    ASSERT_EQ(writer.OpenAVIFile(file.c_str()), 1);
    const Walked w = WriteCamera(c.camera, writer);
    writer.CloseAVIFile();
    ASSERT_GT(w.pictures, 100);
    EXPECT_EQ(w.sounds > 0, c.sound);

    auto video = Probe(file, "v:0");
    EXPECT_EQ(video["codec_name"], "mpeg4");
    EXPECT_EQ(video["width"], "352");
    EXPECT_EQ(video["height"], "240");
    EXPECT_EQ(video["nb_read_frames"], std::to_string(w.pictures));
    const double span = (w.lastMs - w.firstMs) / 1000.0;
    const double interval = span / (w.pictures - 1);
    EXPECT_NEAR(std::stod(video["duration"]), span + interval, interval) << span;
    auto sound = Probe(file, "a:0");
    if (c.sound) {
      EXPECT_EQ(sound["codec_name"], "aac");
      EXPECT_EQ(sound["sample_rate"], "8000");
      EXPECT_NEAR(std::stod(sound["duration"]), span, 2.0);
    } else {
      EXPECT_TRUE(sound.empty());
    }

    // Rising picture times across every volume change and midnight, and a
    // decode without a message.
    const auto times = recording_run::RunProgram(
        "/usr/bin/ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries",
                             "frame=pts_time", "-of", "csv=p=0", file.string()},
        {}, 60000);
    std::istringstream lines(times.output);
    double last = -1;
    int frames = 0;
    for (std::string line; std::getline(lines, line); ++frames) {
      const double t = std::stod(line);
      EXPECT_GT(t, last) << "frame " << frames;
      last = t;
    }
    EXPECT_EQ(frames, w.pictures);
    const auto decode = recording_run::RunProgram(
        // Pictures keep their own times (a few lie closer than the frame rate
        // ffmpeg guesses), so the decode keeps them too.
        "/usr/bin/ffmpeg",
        {"-v", "error", "-i", file.string(), "-fps_mode", "passthrough", "-enc_time_base", "1:1000",
         "-f", "null", "-"},
        {}, 60000);
    EXPECT_EQ(decode.status, 0);
    EXPECT_EQ(decode.output, "");
  }
  if (!HasFailure()) fs::remove_all(out);
}

}  // namespace
}  // namespace replay
