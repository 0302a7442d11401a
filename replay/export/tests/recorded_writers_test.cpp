// The MP4 and AVI writers on the shared recording: cameras over the whole
// span (midnight and the volume changes), read back with ffprobe and ffmpeg.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <regex>
#include <thread>
#include <span>
#include <sstream>
#include <vector>

#include "common/clip/file_stamp.h"
#include "platform/audio/ima_adpcm.h"
#include "platform/codecs/avi_save.h"
#include "platform/codecs/mpeg4_decoder.h"
#include "platform/recstore/avi_save_db.h"
#include "platform/recstore/mp4db.h"
#include "platform/win/paths.h"
#include "replay/engine/tests/replay_recording.h"
#include "replay/export/export_run.h"
#include "tools/dvrrecord/child_process.h"
#include "common/shell/tests/qt_test_app.h"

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

// Hands every frame of the camera, from its first of the recording's first
// day to the end, to `take` (which gives whether it was taken).
template <typename Take>
Walked WalkCamera(int camera, Take take) {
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
    EXPECT_TRUE(take(h, std::span<const uint8_t>(data.data(), h.dataLength)));
  } while (db.MoveNextPosition(nullptr, nullptr) == 0);
  return w;
}

Walked WriteCamera(int camera, recstore::CAVISaveDB& writer) {
  return WalkCamera(camera, [&](const tagSAVEPARAM& h, std::span<const uint8_t> data) {
    return writer.SaveImage(&h, data.data(), nullptr, nullptr) == 1;
  });
}

// As the export composes an AVI file: pictures decoded (key frames stored
// again only refresh the decoder), sound decoded to 16-bit samples.
Walked WriteAviCamera(int camera, int codec, codecs::CAVISave& writer) {
  auto decoder = codecs::Mpeg4Decoder::Create();
  std::vector<uint8_t> picture(352 * 240 * 3);
  bool open = false, sound = false;
  int pictures = 0;
  return WalkCamera(camera, [&](const tagSAVEPARAM& h, std::span<const uint8_t> data) {
    const int min = h.time.wMinute, sec = h.time.wSecond, ms = h.time.wMilliseconds;
    if (h.audio == 1) {
      if (!open) return true;
      if (!sound) sound = writer.CreateAudioAVI(1, h.audioRate, h.audioBits, h.audioBits / 8) != 0;
      std::vector<int16_t> samples(audio::ImaSampleCount(data.size()));
      if (audio::DecodeImaBlocks(data, samples) < 0) return false;
      return writer.WriteAudioAVI(reinterpret_cast<const uint8_t*>(samples.data()),
                                  samples.size() * 2, min, sec, ms) != 0;
    }
    const bool decoded = decoder->Decode(data.data(), data.size());
    if (h.keyFrame == 2 && pictures > 0) return true;
    if (!decoded) return pictures == 0;  // before the first key frame
    if (!open) {
      open = writer.CreateVideoAVI(352, 240, 90, codec, 0) != 0;
      if (!open) return false;
    }
    decoder->CopyPicture(codecs::PixelLayout::Bgr24BottomUp, 352, 240, picture.data());
    ++pictures;
    return (writer.WriteVideoAVI(picture.data(), picture.size(), min, sec, ms) & 1) != 0;
  });
}

std::map<std::string, std::string> Probe(const fs::path& file, const std::string& stream) {
  const auto probe = recording_run::RunProgram(
      "/usr/bin/ffprobe", {"-v", "error", "-count_frames", "-select_streams", stream,
                           "-show_entries",
                           "stream=codec_name,width,height,nb_read_frames,nb_frames,duration,sample_rate",
                           "-of", "default=nw=1", file.string()},
      {}, 60000);
  std::map<std::string, std::string> values;
  std::istringstream lines(probe.output);
  for (std::string line; std::getline(lines, line);)
    if (const size_t eq = line.find('='); eq != std::string::npos)
      values[line.substr(0, eq)] = line.substr(eq + 1);
  return values;
}

// What ffprobe and ffmpeg must find in an exported file of the walk: the
// pictures all there at their size, over the recorded span, with rising
// times; sound of the codec (none when null); a decode without a message.
void ExpectExport(const fs::path& file, const Walked& w, const std::string& videoCodec,
                  const char* soundCodec) {
  auto video = Probe(file, "v:0");
  EXPECT_EQ(video["codec_name"], videoCodec);
  EXPECT_EQ(video["width"], "352");
  EXPECT_EQ(video["height"], "240");
  EXPECT_EQ(video["nb_read_frames"], std::to_string(w.pictures));
  const double span = (w.lastMs - w.firstMs) / 1000.0;
  const double interval = span / (w.pictures - 1);
  EXPECT_NEAR(std::stod(video["duration"]), span + interval, interval) << span;
  auto sound = Probe(file, "a:0");
  if (soundCodec) {
    EXPECT_EQ(sound["codec_name"], soundCodec);
    EXPECT_EQ(sound["sample_rate"], "8000");
    // An AVI file's PCM stream gives its length in samples only.
    const double seconds = sound["duration"] != "N/A"
                               ? std::stod(sound["duration"])
                               : std::stod(sound["nb_frames"]) / std::stod(sound["sample_rate"]);
    EXPECT_NEAR(seconds, span, 2.0);
  } else {
    EXPECT_TRUE(sound.empty());
  }

  // Rising picture times across every volume change and midnight.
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

class RecordedWriters : public testing::RecordedTest {};

TEST_F(RecordedWriters, Mp4OfEachCameraOverTheWholeSpan) {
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

    ExpectExport(file, w, "mpeg4", c.sound ? "aac" : nullptr);
  }
  if (!HasFailure()) fs::remove_all(out);
}

TEST_F(RecordedWriters, AviFilesOfEachCodecReadBackAndKeepTheirStamp) {
  if (!fs::exists("/usr/bin/ffprobe")) GTEST_SKIP() << "no ffprobe";
  const fs::path out = fs::temp_directory_path() / ("avi-export-" + std::to_string(::getpid()));
  fs::create_directories(out);
  struct Case {
    int camera, codec;
    const char* codecName;
    bool sound;
  } cases[] = {{0, 0, "rawvideo", true}, {0, 5, "mpeg4", true}, {2, 0, "rawvideo", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.camera) + " codec " + std::to_string(c.codec));
    const fs::path file = out / "Temp.avi";
    codecs::CAVISave writer;
    ASSERT_EQ(writer.Open(file.c_str(), 0x1001), 1);
    const Walked w = WriteAviCamera(c.camera, c.codec, writer);
    writer.Close();
    ASSERT_TRUE(clip::stamp::AppendAviStamp(c.camera, file, "2026,3,28,23,58,21"));
    ASSERT_GT(w.pictures, 100);

    ExpectExport(file, w, c.codecName, c.sound ? "pcm_s16le" : nullptr);

    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                     std::istreambuf_iterator<char>()};
    const auto stamp = clip::stamp::ReadStamp(bytes);
    ASSERT_TRUE(stamp);
    EXPECT_EQ(stamp->fields.camera, static_cast<uint32_t>(c.camera + 1));
  }
  if (!HasFailure()) fs::remove_all(out);
}

TEST_F(RecordedWriters, ExportRunOverMidnightIntoMp4AndAPackage) {
  if (!fs::exists("/usr/bin/ffprobe")) GTEST_SKIP() << "no ffprobe";
  const fs::path out = fs::temp_directory_path() / ("export-run-" + std::to_string(::getpid()));
  fs::create_directories(out / "export");
  std::ofstream(out / "Unpacker") << "extractor";
  std::ofstream(out / "MovieShow") << "player";

  std::vector<std::string> lines;
  std::mutex linesLock;
  exporting::CExportRun run([&](const std::string& line) {
    std::lock_guard guard(linesLock);
    lines.push_back(line);
  });
  exporting::ExportRequest request;
  request.folder = out / "export";
  request.cameras[0] = true;
  request.cameras[2] = true;
  request.start = {2026, 3, 0, 28, 23, 57, 30, 0};  // before the recording
  request.end = {2026, 3, 0, 29, 1, 0, 0, 0};       // after it
  request.format = exporting::ExportFormat::kMp4;
  ASSERT_TRUE(run.Start(request));
  EXPECT_FALSE(run.Start(request));  // one run at a time
  run.Wait();
  EXPECT_FALSE(run.running());
  EXPECT_EQ(lines.front(), "Zapisywanie   ");
  EXPECT_EQ(lines.back(), "Zakończono  ");
  const auto made = run.madeFiles();
  ASSERT_EQ(made.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    const int camera = i * 2;
    SCOPED_TRACE(camera);
    const Walked w = WalkCamera(camera, [](const tagSAVEPARAM&, std::span<const uint8_t>) { return true; });
    const std::string name = made[i].filename().string();
    // Named by the first and the last frame's time of day, across midnight.
    EXPECT_TRUE(std::regex_match(
        name, std::regex("Cam0" + std::to_string(camera + 1) + R"(\[23_5\d_\d\d-00_0\d_\d\d\]\.mp4)")))
        << name;
    ExpectExport(made[i], w, "mpeg4", camera == 0 ? "aac" : nullptr);
  }
  EXPECT_FALSE(fs::exists(out / "export" / "Temp.avi"));

  // A package of camera 0 beside them, and a stopped run that keeps its part.
  request.cameras[2] = false;
  request.format = exporting::ExportFormat::kPackage;
  request.package = {out / "Unpacker", out / "MovieShow"};
  lines.clear();
  ASSERT_TRUE(run.Start(request));
  run.Wait();
  ASSERT_EQ(run.madeFiles().size(), 1u) << lines[lines.size() - 2];
  const fs::path package = run.madeFiles()[0];
  EXPECT_EQ(package.extension(), ".EXE");
  EXPECT_EQ(package.filename().string().substr(0, 9), made[0].filename().string().substr(0, 9));
  EXPECT_NE(package.stem(), made[0].stem());  // the first export's name was taken: "_1"
  EXPECT_FALSE(fs::exists(fs::path(package).replace_extension(".mp4")));

  request.format = exporting::ExportFormat::kMp4;
  lines.clear();
  ASSERT_TRUE(run.Start(request));
  auto wrote = [&] {
    std::lock_guard guard(linesLock);
    return std::any_of(lines.begin(), lines.end(),
                       [](const std::string& l) { return l.rfind("cam=1", 0) == 0; });
  };
  for (int i = 0; i < 1000 && !wrote(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  run.Stop();
  EXPECT_FALSE(run.running());
  ASSERT_EQ(run.madeFiles().size(), 1u);
  EXPECT_TRUE(fs::exists(run.madeFiles()[0]));
  if (!HasFailure()) fs::remove_all(out);
}

TEST_F(RecordedWriters, ExportRunIntoAviPartsEachStamped) {
  if (!fs::exists("/usr/bin/ffprobe")) GTEST_SKIP() << "no ffprobe";
  shell::testing::App();  // the pictures get their captions on the run's thread
  const fs::path out = fs::temp_directory_path() / ("export-avi-" + std::to_string(::getpid()));
  fs::create_directories(out);
  exporting::CExportRun run(nullptr);
  exporting::ExportRequest request;
  request.folder = out;
  request.cameras[0] = true;
  request.start = {2026, 3, 0, 28, 23, 57, 30, 0};
  request.end = {2026, 3, 0, 29, 1, 0, 0, 0};
  request.format = exporting::ExportFormat::kAvi;
  request.settings = out / "halvane.dat";  // AVI_CODEC missing: 0, BGR24 pictures
  const Walked w =
      WalkCamera(0, [](const tagSAVEPARAM&, std::span<const uint8_t>) { return true; });

  // One file over the whole span.
  ASSERT_TRUE(run.Start(request));
  run.Wait();
  ASSERT_EQ(run.madeFiles().size(), 1u);
  ExpectExport(run.madeFiles()[0], w, "rawvideo", "pcm_s16le");
  // A picture of it to look at: upright, as the recorder showed it.
  const fs::path artefacts = fs::path(std::getenv("DVR_TEST_BIN")).parent_path() / "artefacts";
  fs::create_directories(artefacts);
  const auto frame = recording_run::RunProgram(
      "/usr/bin/ffmpeg", {"-v", "error", "-y", "-i", run.madeFiles()[0].string(), "-vf",
                          "select=eq(n\\,20)", "-frames:v", "1",
                          (artefacts / "export-avi-frame.png").string()},
      {}, 60000);
  EXPECT_EQ(frame.status, 0) << frame.output;
  // Upright: the simulated camera's bright bars above its dark lower half.
  const fs::path gray = out / "frame.gray";
  recording_run::RunProgram("/usr/bin/ffmpeg",
                            {"-v", "error", "-y", "-i", (artefacts / "export-avi-frame.png").string(),
                             "-f", "rawvideo", "-pix_fmt", "gray", gray.string()});
  std::ifstream grayIn(gray, std::ios::binary);
  const std::string luma{std::istreambuf_iterator<char>(grayIn), std::istreambuf_iterator<char>()};
  ASSERT_EQ(luma.size(), 352u * 240u);
  const auto rowMean = [&](int y) {
    long sum = 0;
    for (int x = 0; x < 352; ++x) sum += static_cast<uint8_t>(luma[y * 352 + x]);
    return sum / 352;
  };
  EXPECT_GT(rowMean(20), rowMean(200) + 40);
  fs::remove(run.madeFiles()[0]);

  // Parts of at most 60 pictures' bytes, counting these narrow pictures too.
  request.avi = {352 * 240 * 3 * 60, 0};
  ASSERT_TRUE(run.Start(request));
  run.Wait();
  const auto parts = run.madeFiles();
  ASSERT_GE(parts.size(), 3u);
  int pictures = 0;
  std::string previousEnd;
  for (const fs::path& part : parts) {
    SCOPED_TRACE(part.filename().string());
    const std::string name = part.filename().string();
    ASSERT_TRUE(std::regex_match(name, std::regex(R"(Cam01\[\d\d_\d\d_\d\d-\d\d_\d\d_\d\d\]\.avi)")));
    // Each part starts at the time the one before it ended.
    if (!previousEnd.empty()) {
      EXPECT_EQ(name.substr(6, 8), previousEnd);
    }
    previousEnd = name.substr(15, 8);
    auto video = Probe(part, "v:0");
    EXPECT_EQ(video["codec_name"], "rawvideo");
    pictures += std::stoi(video["nb_read_frames"]);
    std::ifstream in(part, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                     std::istreambuf_iterator<char>()};
    const auto stamp = clip::stamp::ReadStamp(bytes);
    ASSERT_TRUE(stamp);
    EXPECT_EQ(stamp->fields.camera, 1u);
    EXPECT_EQ(stamp->fields.recorded.year, 2026u);
    EXPECT_EQ(stamp->fields.recorded.hour, 23u);  // the run's first picture, in every part
  }
  EXPECT_EQ(pictures, w.pictures);
  for (const fs::path& part : parts) fs::remove(part);

  // A split that falls due at the run's last picture opens no further part
  // (none with the trailing sound alone, none empty).
  request.avi = {uint64_t{352 * 240 * 3} * uint64_t(w.pictures - 1), 0};
  ASSERT_TRUE(run.Start(request));
  run.Wait();
  ASSERT_EQ(run.madeFiles().size(), 1u);
  EXPECT_EQ(std::stoi(Probe(run.madeFiles()[0], "v:0")["nb_read_frames"]), w.pictures);
  if (!HasFailure()) fs::remove_all(out);
}

}  // namespace
}  // namespace replay
