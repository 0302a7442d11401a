// The search program started from the tools panel on the shared recording,
// with a backup folder whose path holds blanks as the database: the real
// Sifterm gets one argument per switch, opens that folder, shows the
// dumped picture of camera 3 (index 2) and the hour of its time in its
// panels, and tells the recorder's window. A wrapper in the program folder
// hands the arguments on and has the dialog grab itself and close.
#include <gtest/gtest.h>

#include <QTest>

#include <fstream>

#include "platform/facekit/facekit.h"
#include "platform/win/paths.h"
#include "replay/tests/recorded_window.h"
#include "replay/ui/db_source_panel.h"
#include "replay/ui/tools_panel.h"
#include "tools/dvrrecord/child_process.h"

namespace replay {
namespace {

namespace fs = std::filesystem;
using testing::TestBin;

class SearchProgramStart : public testing::RecordedWindowTest {
 protected:
  void TearDown() override {
    SetBackupFolderPicker({});
    testing::RecordedWindowTest::TearDown();
  }
  static void Click(CReplayDlg& dialog, int item) {
    QRect button;
    ASSERT_TRUE(facekit::GetItemRect(item, button)) << item;
    QTest::mousePress(&dialog, Qt::LeftButton, {}, button.center());
    QTest::mouseRelease(&dialog, Qt::LeftButton, {}, button.center());
  }
};

TEST_F(SearchProgramStart, SiftermOpensTheBackupFolderOnTheDumpedPicture) {
  const fs::path backup = root() / "backups" / "night of 28 march";
  fs::create_directories(backup);
  fs::copy(root() / "drives" / "d" / "M4DATA", backup, fs::copy_options::recursive);
  const fs::path programs = root() / "program folder";
  fs::create_directories(programs);
  fs::create_symlink(TestBin() / "skin", programs / "skin");
  const fs::path grab = TestBin().parent_path() / "artefacts" / "sifterm-from-replay.png";
  fs::create_directories(grab.parent_path());
  fs::remove(grab);
  {
    std::ofstream script(programs / "Sifterm");
    script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.args\"\n"
           << "exec '" << (TestBin() / "Sifterm").string() << "' \"$@\" --grab '" << grab.string()
           << "' 2> \"$0.err\"\n";
  }
  fs::permissions(programs / "Sifterm", fs::perms::owner_all);
  recording_run::ChildProcess recorder(TestBin() / "winmsg", root() / "dvr.txt",
                                       {"listen", "DVR", "--count", "1"}, {}, true);
  ASSERT_TRUE(QTest::qWaitFor([] { return win::FindWindow("DVR"); }, 10000));

  ReplayOptions options;
  options.command.user = "admin";
  options.programFolder = programs;
  auto dialog = std::make_unique<CReplayDlg>(std::make_unique<CEngineAdapter>(), options);
  ASSERT_TRUE(dialog->StartUp());
  SetBackupFolderPicker([backup](QWidget*) { return std::optional<fs::path>(backup); });
  Click(*dialog, kItemBackupFolder);
  ASSERT_EQ(dialog->databasePath(), backup);
  ASSERT_EQ(dialog->ExecuteJump("2026032823595902"), JumpResult::kShown);
  const ShownFrame* frame = dialog->display().GetSelectedFrame();
  ASSERT_NE(frame, nullptr);
  const int width = frame->picture.width(), height = frame->picture.height();
  Click(*dialog, kItemSearchProgram);

  // Sifterm grabs its window once it is up, then closes.
  ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(grab); }, 30000));
  ASSERT_TRUE(QTest::qWaitFor([] { return !win::FindWindow("Motion Sift"); }, 10000));
  std::ifstream argsFile(programs / "Sifterm.args");
  std::vector<std::string> args;
  for (std::string line; std::getline(argsFile, line);) args.push_back(line);
  ASSERT_EQ(args.size(), 5u) << ::testing::PrintToString(args);
  EXPECT_EQ(args[1], "/c2");
  EXPECT_EQ(args[3], "/p" + backup.string());
  const std::string time = args[0].substr(2);  // "YYYYMMDDhhmmss"
  ASSERT_EQ(time.size(), 14u);
  std::ifstream errFile(programs / "Sifterm.err");
  const std::string err{std::istreambuf_iterator<char>(errFile), std::istreambuf_iterator<char>()};
  const std::string from = time.substr(0, 4) + "-" + time.substr(4, 2) + "-" + time.substr(6, 2) + " " +
                           time.substr(8, 2) + ":" + time.substr(10, 2) + ":" + time.substr(12, 2) + ".000";
  const std::string to = from.substr(0, 14) + "59:59.999";
  EXPECT_NE(err.find("database \"" + backup.string() + "\" open"), std::string::npos) << err;
  EXPECT_NE(err.find("Motion CAM 3 from " + from + " to " + to), std::string::npos) << err;
  EXPECT_NE(err.find("picture " + std::to_string(width) + " x " + std::to_string(height)), std::string::npos)
      << err;
  // The recorder heard of the start.
  EXPECT_EQ(recorder.Wait(10000), 0);
  EXPECT_NE(recorder.Errors().find("0x04CA wParam=0 lParam=0"), std::string::npos) << recorder.Errors();
}

}  // namespace
}  // namespace replay
