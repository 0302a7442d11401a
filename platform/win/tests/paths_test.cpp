/*
 * Checks the mapping between Windows-style paths and native ones, with a temporary folder as the
 * system root. A drive letter leads to the folder named for it in drives.ini, or else to
 * drives/<letter> under the root. Existing names are then matched without regard to case, and
 * ToWindowsPath goes the other way.
 */
#include "platform/win/paths.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/win/profile.h"
#include "platform/win/tests/temp_root.h"

namespace fs = std::filesystem;

TEST(Paths, SystemFolderComesFromDvrRoot) {
  TempRoot root;
  EXPECT_EQ(win::SystemRoot(), root.path());
  EXPECT_EQ(win::WindowsDirectory(), root.path() / "windows");
  EXPECT_TRUE(fs::is_directory(root.path() / "run") || fs::is_directory(win::RunDirectory()));
}

TEST(Paths, WindowsStylePathsBecomeNative) {
  TempRoot root;
  const fs::path r = root.path();
  fs::create_directories(r / "mnt/disk1");
  // This maps drive E only, so the "e:" case lands in mnt/disk1 while C and D use their folders
  // under drives.
  win::WritePrivateProfileString("Drives", "E", (r / "mnt/disk1").string(), r / "drives.ini");

  // A leading backslash without a letter means drive C. Native absolute paths and relative paths
  // keep their place and only have their backslashes turned.
  struct Case {
    const char* in;
    fs::path out;
  } cases[] = {
      {"c:\\err.log", r / "drives/c/err.log"},
      {"C:/err.log", r / "drives/c/err.log"},
      {"D:\\M4DATA\\x.dat", r / "drives/d/M4DATA/x.dat"},
      {"e:\\M4DATA", r / "mnt/disk1/M4DATA"},
      {"\\rgatelog.txt", r / "drives/c/rgatelog.txt"},
      {"/tmp/native", "/tmp/native"},
      {"/opt/dvr\\Sifter.exe", "/opt/dvr/Sifter.exe"},
      {"skin\\MainSkin.ini", "skin/MainSkin.ini"},
  };
  for (const auto& c : cases) EXPECT_EQ(win::ToNativePath(c.in), c.out) << c.in;
}

TEST(Paths, ExistingNamesMatchWithoutRegardToCase) {
  TempRoot root;
  fs::create_directories(root.path() / "drives/d/M4Data");
  std::ofstream(root.path() / "drives/d/M4Data/Volume.DAT") << "x";
  EXPECT_EQ(win::ToNativePath("d:\\m4data\\VOLUME.dat"), root.path() / "drives/d/M4Data/Volume.DAT");
  // A missing last component keeps the given spelling under the matched folder.
  EXPECT_EQ(win::ToNativePath("D:\\M4DATA\\new.tbl"), root.path() / "drives/d/M4Data/new.tbl");
}

TEST(Paths, NativePathsUnderADriveTurnBackIntoWindowsForm) {
  TempRoot root;
  fs::create_directories(root.path() / "drives/d/M4DATA");
  EXPECT_EQ(win::ToWindowsPath(root.path() / "drives/d/M4DATA/a.dat"), "D:\\M4DATA\\a.dat");
  // A path under no drive has no Windows form and comes back unchanged.
  EXPECT_EQ(win::ToWindowsPath("/elsewhere/x"), "/elsewhere/x");
}
