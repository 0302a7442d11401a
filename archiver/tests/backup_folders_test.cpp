/*
 * Checks which folders count as backups, which of them is the oldest, and how one is deleted, on
 * real files below a temporary root. The search and the deletion are used in turn, as a job
 * freeing space would: find the oldest, delete it, search again. Decoy names, links and a
 * read-only folder show what must survive or be reported as a failure. The last test covers the
 * drive letter derived from a target path.
 */
#include "archiver/backup_folders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "platform/recstore/backup_folder.h"
#include "platform/win/paths.h"
#include "platform/win/tests/temp_root.h"

namespace archiver {
namespace {

namespace fs = std::filesystem;

// Makes the parent folders too, so one call gives a backup folder with something in it; an empty
// one would not be found.
void Touch(const fs::path& file) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << "x";
}

// The accepted form is AB, eight digits, an underscore and six digits, optionally followed by a
// two-digit number and a drive letter. Each rejected name breaks one part of it, such as five time
// digits, a one-digit number or a digit for the drive.
TEST(BackupFolderNames, OnlyTheJobsOwnNames) {
  const struct {
    const char* name;
    bool ok;
  } cases[] = {
      {"AB20261024_020000", true},      {"AB20261024_020000_01_D", true},
      {"ABC", false},                   {"ABBYY", false},
      {"AB2024_x", false},              {"AB20261024_02000", false},
      {"AB20261024-020000", false},     {"AB20261024_020000_1_D", false},
      {"AB20261024_020000_01_4", false}, {"MB20261024_020000", false},
      {"AB20261024_020000x", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsBackupFolderName(c.name), c.ok) << c.name;
}

TEST(BackupFolders, OldestAmongDecoysWhichStay) {
  TempRoot root("archiver");
  const fs::path r = root.path();
  for (const char* decoy : {"ABC", "ABBYY", "AB2024_x", "AB00000000_000000x"}) Touch(r / decoy / "keep");
  Touch(r / "AB20261025_010000" / "M4DATA00001.DAT");
  // Created after the folder of the 25th but with an earlier stamp, so the expected answer follows
  // from the name and not from the file times.
  Touch(r / "AB20261024_230000_00_D" / "M4DATA00002.DAT");
  fs::create_directories(r / "AB20200101_000000");  // empty: not taken
  Touch(r / "AB19991231_000000");                   // a file, not a folder
  std::string name;
  ASSERT_TRUE(FindOldestBackupFolder(r, &name));
  EXPECT_EQ(name, "AB20261024_230000_00_D");
  ASSERT_TRUE(DeleteFolder(r / name));
  ASSERT_TRUE(FindOldestBackupFolder(r, &name));
  EXPECT_EQ(name, "AB20261025_010000");
  ASSERT_TRUE(DeleteFolder(r / name));
  // The empty folder, the plain file and the decoys are still there, and none of them may be
  // returned.
  EXPECT_FALSE(FindOldestBackupFolder(r, &name));
  for (const char* decoy : {"ABC", "ABBYY", "AB2024_x"}) EXPECT_TRUE(fs::exists(r / decoy / "keep"));
}

TEST(BackupFolders, DeleteRemovesLinksWithoutFollowing) {
  TempRoot root("archiver");
  const fs::path r = root.path();
  Touch(r / "outside" / "precious");
  Touch(r / "AB20261024_020000" / "sub" / "deep" / "f");
  // Following this link would delete the file in the outside folder, which has to outlive the
  // backup.
  fs::create_directory_symlink(r / "outside", r / "AB20261024_020000" / "sub" / "link");
  EXPECT_TRUE(DeleteFolder(r / "AB20261024_020000"));
  EXPECT_FALSE(fs::exists(r / "AB20261024_020000"));
  EXPECT_TRUE(fs::exists(r / "outside" / "precious"));
  EXPECT_FALSE(DeleteFolder(r / "missing"));
}

TEST(BackupFolders, DeleteThatFailsSaysSo) {
  // Root ignores the permission bits, so the deletion would succeed and the check would mean
  // nothing.
  if (::geteuid() == 0) GTEST_SKIP() << "root removes from read-only folders";
  TempRoot root("archiver");
  const fs::path folder = root.path() / "AB20261024_020000";
  Touch(folder / "sub" / "f");
  // Removing a file needs write permission on its folder, so f cannot be deleted and its parents
  // stay as well.
  fs::permissions(folder / "sub", fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_FALSE(DeleteFolder(folder));
  EXPECT_TRUE(fs::exists(folder));
  // Gives the permission back so that the temporary tree can be cleaned up.
  fs::permissions(folder / "sub", fs::perms::owner_all);
}

// Byte 2 of a backup folder's disk header: the drive letter of a target on a
// mapped drive, else 0 (never the '/' a native path starts with).
TEST(BackupFolders, DriveLetterOfTheTarget) {
  TempRoot root("archiver");
  EXPECT_EQ(recstore::BackupDriveLetter(win::ToNativePath("e:\\Backups\\MB1")), 'E');
  EXPECT_EQ(recstore::BackupDriveLetter(root.path() / "elsewhere"), 0);
  EXPECT_EQ(recstore::BackupDriveLetter("/tmp/MB1"), 0);
}

}  // namespace
}  // namespace archiver
