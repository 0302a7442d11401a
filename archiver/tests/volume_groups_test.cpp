// The size count and the grouping of volume files into backup folders.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "archiver/volume_groups.h"
#include "platform/recstore/disk_files.h"
#include "platform/recstore/file_io.h"
#include "platform/recstore/tests/test_support.h"

namespace archiver {
namespace {

namespace fs = std::filesystem;
using recstore::testing::MakeTime;

// D holds volume 1 (the 24th), 2 (the 24th and 25th) and 3 (the 25th), E
// volume 1 (the 26th), each day with its index.
class VolumeGroups : public win::testing::TempRootTest {
 protected:
  void SetUp() override {
    win::testing::TempRootTest::SetUp();
    Volume('D', 1, 24, 24);
    Volume('D', 2, 24, 25);
    Volume('D', 3, 25, 25);
    Volume('E', 1, 26, 26);
    for (const auto& [drive, day] : {std::pair{'D', 24}, std::pair{'D', 25}, std::pair{'E', 26}})
      recstore::File::OpenWrite(recstore::DayIndexPath(recstore::DriveDataFolder(drive), 2026, 10, day));
  }
  void Volume(char drive, uint32_t number, int firstDay, int lastDay) {
    const fs::path folder = recstore::DriveDataFolder(drive);
    fs::create_directories(folder);
    recstore::tagM4DATAHEADER h{};
    h.marker = recstore::kFileMarker;
    h.firstFrame = MakeTime(2026, 10, firstDay, 10, 0, 0);
    h.lastFrame = MakeTime(2026, 10, lastDay, 10, 30, 0);
    ASSERT_TRUE(recstore::File::OpenWrite(recstore::VolumePath(folder, number)).WriteAt(0, &h, sizeof h));
    volumes.push_back(std::string(1, drive) + ":\\M4DATA\\" + recstore::VolumeFileName(number));
  }
  std::vector<std::string> volumes;
};

TEST_F(VolumeGroups, DriveRuns) {
  struct Case {
    int first, last;
    size_t taken;
  } cases[] = {{0, 2, 3}, {1, 2, 2}, {3, 3, 1}, {4, -1, 0}, {-1, -1, 0}};
  for (const Case& c : cases) {
    std::vector<std::string> group;
    EXPECT_EQ(TakeDriveRun(volumes, c.first, group), c.last) << c.first;
    EXPECT_EQ(group.size(), c.taken) << c.first;
  }
}

// Volume 1 counts 65 MB (64 MiB and the 24th), volume 2 65 (the 25th; the
// 24th came with volume 1), volume 3 64 (its day came with volume 2).
TEST_F(VolumeGroups, SizeGroupsCountASharedDayIndexOnce) {
  struct Case {
    int first;
    uint64_t limit;
    bool ignoreDays;
    int last;
  } cases[] = {
      {0, 194, false, 2},   // 65 + 65 + 64, and the group ends at the drive
      {0, 193, false, 1},
      {0, 66, false, 0},
      {0, 64, false, -1},   // not even the first fits
      {0, 64, true, 0},     // without day indexes it does
      {0, 192, true, 2},
      {3, 65, false, 3},
      {4, 1000, false, -1}, // none left
  };
  for (const Case& c : cases) {
    std::vector<std::string> group;
    EXPECT_EQ(TakeSizeGroup(volumes, c.first, c.limit, group, c.ignoreDays), c.last)
        << c.first << " " << c.limit << " " << c.ignoreDays;
    EXPECT_EQ(group.size(), size_t(c.last < 0 ? 0 : c.last - c.first + 1));
  }
}

TEST(SizeCount, SixtyFourBitSumsAndEstimates) {
  EXPECT_EQ(SizeCountMB(1, 0), 64u);
  EXPECT_EQ(SizeCountMB(0, 1), 1u);
  EXPECT_EQ(SizeCountMB(0, 7), 10u);  // 10,494,204 bytes
  EXPECT_EQ(SizeCountMB(70'000, 3), 4'480'004u) << "past 4 GiB of bytes and of megabytes";
  struct Case {
    uint64_t total, limit, folders;
  } cases[] = {{100, 640, 1}, {640, 640, 2}, {4'480'004, 4096, 1094}, {100, 0, 101}};
  for (const Case& c : cases) EXPECT_EQ(EstimatedFolders(c.total, c.limit), c.folders) << c.total;
}

}  // namespace
}  // namespace archiver
