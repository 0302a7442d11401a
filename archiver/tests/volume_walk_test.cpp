// The volume enumerator's walk over a disk whose header names a newest
// volume beyond its slots: it ends after the slots instead of going round.

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/recstore/backup_folder.h"
#include "platform/recstore/disk_files.h"
#include "platform/recstore/file_io.h"
#include "platform/recstore/volume_info.h"
#include "platform/win/tests/temp_root.h"

namespace archiver {
namespace {

namespace fs = std::filesystem;

TEST(VolumeWalk, ANewestVolumeBeyondTheSlotsEndsTheWalk) {
  TempRoot root("archiver");
  const fs::path data = recstore::DriveDataFolder('D');
  fs::create_directories(data);
  ASSERT_TRUE(recstore::WriteBackupFolderInfo(data, 'D', 4, 1, 9, {}));
  recstore::tagDBINFOHEADER list{0, 1, 0};
  recstore::tagDISKINFO disk{};
  disk.marker = recstore::kRecordMarker;
  disk.drive = 'D';
  fs::create_directories(recstore::DiskListFile().parent_path());
  const recstore::File file = recstore::File::OpenWrite(recstore::DiskListFile());
  ASSERT_TRUE(file.WriteAt(0, &list, sizeof list) && file.WriteAt(sizeof list, &disk, sizeof disk));

  recstore::CDBVolumeInfo info;
  ASSERT_EQ(info.OpenDataBase(), 1);
  int d = 0;
  unsigned long v = 0;
  EXPECT_EQ(info.MoveFirstVolume(recstore::SYSTEMTIME{}, &d, &v, nullptr), 0);
  int steps = 0;
  for (v = 1; info.MoveNextVolume(d, v, &d, &v, nullptr) == 1 && steps < 100; ++steps) {
  }
  EXPECT_LE(steps, 4);
}

}  // namespace
}  // namespace archiver
