// The scheduled database backup on the three-day recording.
#include "archiver/scheduled_database_job.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "archiver/tests/backup_frames.h"
#include "archiver/tests/three_day_recording.h"
#include "platform/recstore/tests/test_support.h"
#include "platform/recstore/time_util.h"

namespace archiver {
namespace {

namespace fs = std::filesystem;
using recstore::testing::MakeTime;

class ScheduledDatabaseJob : public testing::ThreeDayTest {
 protected:
  void SetUp() override {
    testing::ThreeDayTest::SetUp();
    if (HasFatalFailure()) return;
    std::ofstream(target_ / "halvane.dat") << "[BACKUP]\nLEN=1\nCAMERA1=0,1\nTIME1=23,59\n";
    settings_ = std::make_unique<CBackupSettings>(target_ / "halvane.dat");
    settings_->Load();
    entry_ = settings_->schedule().at(0);
    entry_.endYear = 2026, entry_.endMonth = 10, entry_.endDay = 26;
    entry_.root = (target_ / "root").string();
    fs::create_directories(entry_.root);
    hooks_.row = [this](int kind, const std::string& first, const std::string&) {
      rows_.push_back(std::to_string(kind) + " " + first);
    };
    hooks_.stamp = [this] { return "20261219_1200" + std::to_string(10 + stamps_++); };
  }
  std::unique_ptr<CBackupSettings> settings_;
  tagBACKUP_SCHEDULE entry_;
  ScheduledJobHooks hooks_;
  std::vector<std::string> rows_;
  int stamps_ = 0;
  CBackupEngine engine_;
};

// A small folder limit (3 MB: the day index and some two minutes of the two
// cameras): a full folder is followed by a new AB folder that goes on from
// the minute of the last frame saved; the end is the resume position.
TEST_F(ScheduledDatabaseJob, AFullFolderGoesOnInANewOne) {
  entry_.resume = CBackupSettings::SystemTimeToTime(MakeTime(2026, 10, 26, 10, 0, 0));
  entry_.folderSizeMB = 3;
  ASSERT_EQ(RunScheduledDatabaseJob(entry_, *settings_, engine_, hooks_), kCopyDone);
  std::vector<fs::path> folders;
  for (const auto& e : fs::directory_iterator(entry_.root)) folders.push_back(e.path());
  std::sort(folders.begin(), folders.end());
  ASSERT_GE(folders.size(), 2u);
  uint64_t previousLast = 0;
  for (const fs::path& folder : folders) {
    SCOPED_TRACE(folder.filename().string());
    EXPECT_EQ(folder.filename().string().substr(0, 2), "AB");
    recstore::CMP4DB db;
    ASSERT_EQ(db.OpenSearchDataBase(folder.c_str()), 1);
    uint64_t first = 0, last = 0;
    for (const testing::Frame& f : testing::ReadBackup(db, folder)) {
      EXPECT_LT(f.header.camera, 2);
      if (f.header.keyFrame == 2 || f.header.audio) continue;
      const uint64_t t = recstore::TimeKey(f.header.time);
      if (!first) first = t;
      last = std::max(last, t);
    }
    ASSERT_NE(first, 0u);
    if (previousLast) {
      EXPECT_LE(first, previousLast) << "leaves nothing out";
      EXPECT_GE(first, previousLast / 100000 * 100000) << "goes on from the minute last saved";
    }
    previousLast = last;
  }
  const SYSTEMTIME end = engine_.rangeEnd();
  EXPECT_EQ(end.wHour * 100 + end.wMinute, 1002) << "the end of the recording";
  CBackupSettings again(target_ / "halvane.dat");
  again.Load();
  EXPECT_EQ(again.schedule().at(0).resume, CBackupSettings::SystemTimeToTime(end));
}

// Saves that fail on a full target with the overwrite rule on: the oldest
// backups are deleted, at most three times, and the job's folders stay.
TEST_F(ScheduledDatabaseJob, OverwritesStopAtTheBound) {
  settings_->overwrite = 1;
  entry_.resume = CBackupSettings::SystemTimeToTime(MakeTime(2026, 10, 26, 10, 1, 0));
  for (int i = 0; i < 5; ++i) {
    const fs::path old = fs::path(entry_.root) / ("AB2020010" + std::to_string(i + 1) + "_000000");
    fs::create_directories(old);
    std::ofstream(old / "kept.txt") << "old";
  }
  // Each folder the job names cannot take its volume file.
  for (int i = 0; i < 10; ++i)
    fs::create_directories(fs::path(entry_.root) / ("AB20261219_1200" + std::to_string(10 + i)) /
                           "M4DATA00001.DAT");
  hooks_.targetFull = [](const std::string&) { return true; };
  EXPECT_EQ(RunScheduledDatabaseJob(entry_, *settings_, engine_, hooks_), 0);
  size_t old = 0, own = 0;
  for (const auto& e : fs::directory_iterator(entry_.root))
    (e.path().filename().string().starts_with("AB2020") ? old : own) += 1;
  EXPECT_EQ(old, 5u - kMostOverwrites);
  EXPECT_EQ(own, 10u) << "the job's own folders stay";
  EXPECT_EQ(stamps_, kMostOverwrites + 1);

  // A failure on a target with room deletes nothing.
  rows_.clear();
  hooks_.targetFull = [](const std::string&) { return false; };
  EXPECT_EQ(RunScheduledDatabaseJob(entry_, *settings_, engine_, hooks_), 0);
  old = 0;
  for (const auto& e : fs::directory_iterator(entry_.root)) old += e.path().filename().string().starts_with("AB2020");
  EXPECT_EQ(old, 5u - kMostOverwrites);
}

}  // namespace
}  // namespace archiver
