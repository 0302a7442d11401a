/*
 * Checks BuildClipPackage on disk in a temporary system root. The fixture writes short text files
 * as the two programs, a camera name into the settings and 50,000 bytes as the clip. One test
 * unpacks the finished package and compares its contents byte for byte; the other makes the build
 * fail and checks that the clip survives without leftovers.
 */
#include "replay/export/clip_package.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "common/clip/package_reader.h"
#include "platform/win/profile.h"
#include "platform/win/tests/temp_root.h"

namespace replay::exporting {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ClipPackage : public win::testing::TempRootTest {
 protected:
  void SetUp() override {
    // The base class goes first, since the paths below are built from the system root read right
    // after it.
    win::testing::TempRootTest::SetUp();
    root_ = win::SystemRoot();
    fs::create_directories(root_ / "export");
    std::ofstream(root_ / "Unpacker") << "extractor program";
    std::ofstream(root_ / "MovieShow") << "player program";
    sources_ = {root_ / "Unpacker", root_ / "MovieShow"};
    settings_ = root_ / "halvane.dat";
    // Sections count cameras from one: index 2, passed by the tests, is Camera3 here, Cam03 in the
    // file name and CAMERA_NAME03 in the packed info file.
    win::WritePrivateProfileString("Camera3", "CAMERA_NAME", "Loading bay", settings_);
    mp4_ = root_ / "export" / "Cam03[23_58_21-00_02_00].mp4";
    std::ofstream(mp4_, std::ios::binary) << std::string(50'000, 'm');
  }
  fs::path root_, settings_, mp4_;
  PackageSources sources_;
};

TEST_F(ClipPackage, LeavesAnExecutableAndNoMp4AndReadsBack) {
  std::string error;
  const auto package = BuildClipPackage(mp4_, 2, sources_, settings_, &error);
  ASSERT_TRUE(package) << error;
  EXPECT_EQ(*package, root_ / "export" / "Cam03[23_58_21-00_02_00].EXE");
  EXPECT_NE(fs::status(*package).permissions() & fs::perms::owner_exec, fs::perms::none);
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(root_ / "export")) left.push_back(e.path().filename());
  // The exact list proves that both the MP4 and the temporary info file are gone from the folder.
  EXPECT_EQ(left, std::vector<std::string>{"Cam03[23_58_21-00_02_00].EXE"});

  clip::package::CPackageReader reader(*package);
  fs::create_directories(root_ / "out");
  ASSERT_EQ(reader.ExtractAll(root_ / "out", nullptr, nullptr), clip::package::kSuccess);
  ASSERT_EQ(reader.GetCount(), 3);
  EXPECT_EQ(reader.GetEntry(0).name, "MovieShow.exe");
  EXPECT_EQ(reader.GetEntry(1).name, "Cam03[23_58_21-00_02_00].mp4");
  EXPECT_EQ(reader.GetEntry(2).name, "mp4info.txt");
  EXPECT_EQ(ReadAll(root_ / "out" / "MovieShow.exe"), "player program");
  EXPECT_EQ(ReadAll(root_ / "out" / "Cam03[23_58_21-00_02_00].mp4"), std::string(50'000, 'm'));
  const fs::path info = root_ / "out" / "mp4info.txt";
  EXPECT_EQ(win::GetPrivateProfileString("INFO", "CAMERA_NAME03", "", info), "Loading bay");
  // The fixture sets no site name, so this is the default.
  EXPECT_EQ(win::GetPrivateProfileString("INFO", "SITENAME", "", info), "No Name");
  // The extractor's 17 bytes have to come first in the package, because the package is started as
  // that program.
  EXPECT_EQ(ReadAll(*package).substr(0, 17), "extractor program");
}

TEST_F(ClipPackage, AFailedBuildKeepsTheMp4) {
  std::string error;
  EXPECT_FALSE(BuildClipPackage(mp4_, 2, {root_ / "Unpacker", root_ / "no-player"}, settings_, &error));
  // The message has to name the file that was missing.
  EXPECT_NE(error.find("no-player"), std::string::npos) << error;
  EXPECT_TRUE(fs::exists(mp4_));
  EXPECT_FALSE(fs::exists(root_ / "export" / "mp4info.txt"));
  EXPECT_FALSE(fs::exists(root_ / "export" / "Cam03[23_58_21-00_02_00].EXE"));
  // This path neither exists nor ends in mp4, and is refused even with both programs present.
  EXPECT_FALSE(BuildClipPackage(root_ / "export" / "clip.avi", 2, sources_, settings_, &error));
}

}  // namespace
}  // namespace replay::exporting
