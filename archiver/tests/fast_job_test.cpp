// The manual fast backup on the three-day recording.
#include "archiver/fast_job.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "archiver/tests/three_day_recording.h"
#include "platform/recstore/mp4db.h"
#include "platform/recstore/tests/test_support.h"

namespace archiver {
namespace {

namespace fs = std::filesystem;
using recstore::testing::MakeTime;

// Builds job inputs from the recording and replaces the clock with a counting stamp, so that
// folder names can be predicted exactly.
class FastJob : public testing::ThreeDayTest {
 protected:
  // Collects with a manager of its own, so the one handed to the job starts without any state from
  // this search.
  FastJobInput Selection(const SYSTEMTIME& from, const SYSTEMTIME& to) {
    FastJobInput in;
    in.target = target_.string();
    std::vector<std::string> days;
    CBackupVolumeManager collect;
    collect.CollectVolumes(from, to, "", in.volumes, days);
    in.dayCount = days.size();
    return in;
  }
  std::function<std::string()> Stamps() {
    // The counter lives in the returned function: its first stamp ends in 10, the next in 11, and
    // another call of Stamps() starts again at 10.
    return [n = 0]() mutable { return "20261219_1200" + std::to_string(10 + n++); };
  }
  static void ExpectOpens(const std::string& folder) {
    recstore::CMP4DB db;
    EXPECT_EQ(db.OpenSearchDataBase(folder.c_str()), 1) << folder;
  }
};

TEST_F(FastJob, ALimitSplitsIntoNumberedFoldersWithoutOneItIsOneFolderADrive) {
  // D's volumes of the 26th.
  FastJobInput in = Selection(MakeTime(2026, 10, 26, 10, 0, 0), MakeTime(2026, 10, 26, 10, 3, 0));
  // Paths begin with the drive letter. With a single drive left, only the size limit can cause a
  // split.
  std::erase_if(in.volumes, [](const std::string& v) { return v[0] != 'D'; });
  in.dayCount = 1;
  ASSERT_GE(in.volumes.size(), 5u);
  in.limitMB = 300;  // four volumes and the day index of the 26th a folder
  CBackupVolumeManager manager;
  FastJobResult r = RunFastJob(in, manager, Stamps());
  EXPECT_EQ(r.result, 1);
  // Rounds up to whole folders of four: 5 volumes need 2 folders, 8 also need 2, and 9 need 3.
  ASSERT_EQ(r.madeFolders.size(), (in.volumes.size() + 3) / 4);
  for (size_t i = 0; i < r.madeFolders.size(); ++i) {
    // A new stamp is taken for each folder and the suffix counts from 0: MB20261219_120010_0, then
    // MB20261219_120011_1.
    EXPECT_EQ(fs::path(r.madeFolders[i]).filename().string(),
              "MB20261219_1200" + std::to_string(10 + i) + "_" + std::to_string(i));
    ExpectOpens(r.madeFolders[i]);
  }
  EXPECT_TRUE(r.burnFolders.empty()) << "folders split by size are not offered for a CD";

  // Everything: runs of D's and E's volumes in recording order.
  FastJobInput both = Selection(MakeTime(2026, 10, 24, 0, 0, 0), MakeTime(2026, 10, 26, 23, 0, 0));
  // A run starts at the first volume and wherever the drive letter changes, so D D E D makes three
  // runs and one drive can get several folders.
  size_t runs = 0;
  for (size_t i = 0; i < both.volumes.size(); ++i)
    runs += i == 0 || both.volumes[i][0] != both.volumes[i - 1][0];
  ASSERT_GE(runs, 2u);
  CBackupVolumeManager again;
  r = RunFastJob(both, again, Stamps());
  EXPECT_EQ(r.result, 1);
  ASSERT_EQ(r.burnFolders.size(), runs) << "one folder a drive run";
  EXPECT_EQ(r.burnFolders, r.madeFolders);
  for (const std::string& folder : r.madeFolders) ExpectOpens(folder);
}

TEST_F(FastJob, ALimitBelow300CopiesNothing) {
  FastJobInput in = Selection(MakeTime(2026, 10, 26, 10, 0, 0), MakeTime(2026, 10, 26, 10, 3, 0));
  // One below the smallest limit accepted. The job must refuse before it touches the target, so
  // not even an empty folder may remain.
  in.limitMB = 299;
  CBackupVolumeManager manager;
  const FastJobResult r = RunFastJob(in, manager, Stamps());
  EXPECT_TRUE(r.limitTooSmall);
  EXPECT_TRUE(r.madeFolders.empty());
  EXPECT_TRUE(fs::is_empty(target_));
}

}  // namespace
}  // namespace archiver
