// The scheduled volume-file backup on the three-day recording.
#include "archiver/scheduled_volume_job.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "archiver/tests/three_day_recording.h"
#include "platform/recstore/mp4db.h"

namespace archiver {
namespace {

namespace fs = std::filesystem;

// Runs the job from one loaded entry. Backups go to a "root" subfolder, which keeps the settings
// file beside it out of the folder listing.
class ScheduledVolumeJob : public testing::ThreeDayTest {
 protected:
  void SetUp() override {
    testing::ThreeDayTest::SetUp();
    // A failed ASSERT in the base SetUp only leaves that function, so this one has to stop by
    // itself before it uses target_.
    if (HasFatalFailure()) return;
    std::ofstream(target_ / "halvane.dat") << "[BACKUP]\nLEN=1\nCAMERA1=0\nTIME1=10,2\nBACKUP_METHOD1=2\n";
    settings_ = std::make_unique<CBackupSettings>(target_ / "halvane.dat");
    settings_->Load();
    // The default reserve is 131072 KB; with 0 the test does not need that much spare room on the
    // disk it runs on.
    settings_->freeSpaceKB = 0;
    // This is a copy: the root and size limit set on it later do not change the entry held by
    // settings_.
    entry_ = settings_->schedule().at(0);
    entry_.root = (target_ / "root").string();
    fs::create_directories(entry_.root);
    hooks_.row = [this](int, const std::string& first, const std::string&) { rows_.push_back(first); };
    hooks_.stamp = [this] { return "20261219_1200" + std::to_string(10 + stamps_++); };
  }
  std::vector<fs::path> Folders() const {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(entry_.root)) out.push_back(e.path());
    // Directory iteration has no fixed order; sorting by name puts the folders of one stamp in the
    // order of their _NN number.
    std::sort(out.begin(), out.end());
    return out;
  }
  std::unique_ptr<CBackupSettings> settings_;
  tagBACKUP_SCHEDULE entry_;
  ScheduledJobHooks hooks_;
  std::vector<std::string> rows_;
  int stamps_ = 0;
};

// From no total position: every volume, one folder a drive run named
// "AB<stamp>_NN_<drive>"; a limit below one volume is taken as none (and
// said); the last copied time is the new total position, from which the
// next run finds nothing new.
TEST_F(ScheduledVolumeJob, DriveRunFoldersAndTheTotalPosition) {
  entry_.folderSizeMB = 10;
  CBackupVolumeManager manager;
  EXPECT_EQ(RunScheduledVolumeJob(entry_, *settings_, manager, hooks_), kVolumesCopied);
  EXPECT_NE(std::find_if(rows_.begin(), rows_.end(),
                         [](const std::string& r) { return r.find("no limit") != std::string::npos; }),
            rows_.end());
  const std::vector<fs::path> folders = Folders();
  ASSERT_GE(folders.size(), 2u);
  for (size_t i = 0; i < folders.size(); ++i) {
    const std::string name = folders[i].filename().string();
    // The first 20 characters are the prefix, the stamp and the two-digit number. All folders of
    // one run share the stamp ending in 10, so only the number and drive tell them apart.
    EXPECT_EQ(name.substr(0, 20), "AB20261219_120010_0" + std::to_string(i)) << name;
    EXPECT_TRUE(name.back() == 'D' || name.back() == 'E') << name;
    recstore::CMP4DB db;
    EXPECT_EQ(db.OpenSearchDataBase(folders[i].c_str()), 1) << name;
  }
  EXPECT_GT(settings_->totalResume, 0);
  // A fresh object knows only what is in the file, which shows that the position was stored and
  // not just kept in memory.
  CBackupSettings again(target_ / "halvane.dat");
  again.Load();
  EXPECT_EQ(again.totalResume, settings_->totalResume);

  rows_.clear();
  // A new manager brings nothing over from the first run, so the total position in settings_ is
  // what leaves this run without volumes; it returns 0 and adds no folder.
  CBackupVolumeManager next;
  EXPECT_EQ(RunScheduledVolumeJob(entry_, *settings_, next, hooks_), 0) << "nothing new";
  EXPECT_EQ(Folders().size(), folders.size());
}

// The overwrite rule's handler never takes the folder being written.
TEST_F(ScheduledVolumeJob, TheDiskFullHandlerSparesTheTarget) {
  const fs::path only = fs::path(entry_.root) / "AB20200101_000000";
  fs::create_directories(only);
  // Gives the folder some content, so removing it has to work on a folder that is not empty.
  std::ofstream(only / "x") << "x";
  std::vector<std::string> said;
  const auto row = [&](const std::string& text) { said.push_back(text); };
  // The only backup is also the target, so there is nothing to delete and the result is -1. With
  // another target name, which need not exist on disk, the same folder is the oldest and goes,
  // giving 1.
  EXPECT_EQ(FreeOldestBackup(entry_.root, only.string(), row), -1);
  EXPECT_TRUE(fs::exists(only));
  EXPECT_EQ(FreeOldestBackup(entry_.root, (fs::path(entry_.root) / "AB20261219_000000").string(), row), 1);
  EXPECT_FALSE(fs::exists(only));
  EXPECT_EQ(FreeOldestBackup(entry_.root, "x", row), -1) << "none left";
}

}  // namespace
}  // namespace archiver
