// The manual precise backup on the three-day recording.
#include "archiver/precise_job.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "archiver/tests/backup_frames.h"
#include "archiver/tests/three_day_recording.h"

namespace archiver {
namespace {

namespace fs = std::filesystem;

class PreciseJob : public testing::ThreeDayTest {
 protected:
  static TickedMinute Minute(int day, int hour, int minute, std::initializer_list<int> cameras) {
    TickedMinute m{2026, 10, day, hour, minute, {}};
    for (int c : cameras) m.cameras[size_t(c)] = 1;
    return m;
  }
  std::function<std::string()> Stamps() {
    return [this] { return "20261219_1200" + std::to_string(10 + stamps_++); };
  }
  int stamps_ = 0;
  std::vector<std::string> rows_;
  std::function<void(int, const std::string&)> Rows() {
    return [this](int, const std::string& text) { rows_.push_back(text); };
  }
};

// Two ticked minutes on two days, each with its cameras: one MB folder that
// opens and holds just those cameras, each from a key frame, decoding.
TEST_F(PreciseJob, TwoTickedMinutesMakeOneFolder) {
  PreciseJobInput in;
  in.target = target_.string();
  in.minutes = {Minute(25, 10, 1, {2, 5}), Minute(26, 10, 1, {5})};
  CBackupEngine engine;
  const PreciseJobResult r = RunPreciseJob(in, engine, Stamps(), Rows());
  EXPECT_EQ(r.result, 1);
  ASSERT_EQ(r.folders.size(), 1u);
  EXPECT_EQ(fs::path(r.folders[0]).filename(), "MB20261219_120010");
  recstore::CMP4DB db;
  ASSERT_EQ(db.OpenSearchDataBase(r.folders[0].c_str()), 1);
  const std::vector<testing::Frame> frames = testing::ReadBackup(db, r.folders[0]);
  std::set<int> cameras, days;
  for (const testing::Frame& f : frames) {
    cameras.insert(f.header.camera);
    if (f.header.keyFrame != 2) days.insert(f.header.time.wDay);
    if (f.header.camera == 2) {
      EXPECT_EQ(f.header.time.wDay, 25);
    }
  }
  EXPECT_EQ(cameras, (std::set<int>{2, 5}));
  EXPECT_EQ(days, (std::set<int>{25, 26}));
  for (int camera : {2, 5}) {
    const testing::Decoded d = testing::DecodeCamera(frames, camera);
    EXPECT_GT(d.pictures, 5);
    EXPECT_EQ(d.decoded, d.pictures) << camera;
  }
}

// A folder limit: the job goes on in MB…_1, MB…_2, copying the minute that
// did not fit again; a limit that cannot hold a minute ends the job.
TEST_F(PreciseJob, ALimitGoesOnInNumberedFolders) {
  PreciseJobInput in;
  in.target = target_.string();
  in.minutes = {Minute(26, 10, 1, {0, 1, 2, 3})};
  in.limitKB = 1200;  // the day index and some 450 KB of frames
  CBackupEngine engine;
  PreciseJobResult r = RunPreciseJob(in, engine, Stamps(), Rows());
  // A minute of four cameras is over 2 MB: the second folder cannot hold it either.
  EXPECT_EQ(r.result, 0);
  ASSERT_EQ(r.folders.size(), 2u);
  EXPECT_EQ(fs::path(r.folders[1]).filename(), "MB20261219_120011_1");

  stamps_ = 20;
  in.minutes = {Minute(26, 10, 0, {0, 1}), Minute(26, 10, 1, {0, 1}), Minute(26, 10, 2, {0, 1})};
  in.limitKB = 2500;  // the day index and some a minute and a half of two cameras
  r = RunPreciseJob(in, engine, Stamps(), Rows());
  EXPECT_EQ(r.result, 1);
  ASSERT_GE(r.folders.size(), 2u);
  EXPECT_FALSE(fs::path(r.folders[0]).filename().string().ends_with("_0"));
  for (size_t i = 1; i < r.folders.size(); ++i)
    EXPECT_TRUE(fs::path(r.folders[i]).filename().string().ends_with("_" + std::to_string(i)))
        << r.folders[i];
  for (const std::string& folder : r.folders) {
    recstore::CMP4DB db;
    EXPECT_EQ(db.OpenSearchDataBase(folder.c_str()), 1) << folder;
  }
}

}  // namespace
}  // namespace archiver
