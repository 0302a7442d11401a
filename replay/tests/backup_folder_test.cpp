// A backup folder opened as the database: copies of the shared recording's
// disk folder (the second without its first day) switch the engine to each
// in turn and select its first recorded day; a folder without the marker
// file is ignored and the database open stays open.
#include <gtest/gtest.h>

#include <QTest>

#include <fstream>

#include "platform/facekit/facekit.h"
#include "platform/win/paths.h"
#include "replay/tests/recorded_window.h"
#include "replay/ui/db_source_panel.h"
#include "tools/dvrrecord/child_process.h"

namespace replay {
namespace {

namespace fs = std::filesystem;

class BackupFolder : public testing::RecordedWindowTest {
 protected:
  void SetUp() override {
    testing::RecordedWindowTest::SetUp();
    const fs::path disk = root() / "drives" / "d" / "M4DATA";
    ASSERT_TRUE(fs::exists(disk / kBackupMarkerName));
    first = root() / "backups" / "first";
    second = root() / "backups" / "second";
    plain = root() / "backups" / "plain";
    for (const fs::path& copy : {first, second}) {
      fs::create_directories(copy);
      fs::copy(disk, copy, fs::copy_options::recursive);
    }
    fs::remove(second / "20260328.tbl");
    fs::create_directories(plain);
    fs::copy_file(disk / "20260328.tbl", plain / "20260328.tbl");
  }
  void TearDown() override {
    SetBackupFolderPicker({});
    testing::RecordedWindowTest::TearDown();
  }
  static void ChooseFolder(CReplayDlg& dialog, const fs::path& folder) {
    SetBackupFolderPicker([folder](QWidget*) { return std::optional<fs::path>(folder); });
    QRect button;
    ASSERT_TRUE(facekit::GetItemRect(kItemBackupFolder, button));
    QTest::mouseClick(&dialog, Qt::LeftButton, {}, button.center());
  }
  // The folder the engine reads its first disk from.
  static fs::path EngineFolder(CReplayDlg& dialog) {
    return fs::weakly_canonical(win::ToNativePath(dialog.engine().GetDiskFolder(0)));
  }
  fs::path first, second, plain;
};

TEST_F(BackupFolder, EachFolderChosenBecomesTheDatabase) {
  auto dialog = Make();
  const fs::path local = EngineFolder(*dialog);
  EXPECT_EQ(local, fs::weakly_canonical(root() / "drives" / "d" / "M4DATA"));

  ChooseFolder(*dialog, first.string() + "/");  // one trailing separator is dropped
  EXPECT_EQ(dialog->databasePath(), first);
  EXPECT_EQ(EngineFolder(*dialog), fs::weakly_canonical(first));
  EXPECT_EQ(dialog->startMode(), 0);
  EXPECT_TRUE(dialog->IsCalendarShown());
  EXPECT_EQ(dialog->selectedDay(), 28);
  EXPECT_EQ(dialog->calendar().dateText(), "2026-3-28");
  EXPECT_TRUE(dialog->calendar().marked(27));
  EXPECT_TRUE(dialog->calendar().marked(28));

  ChooseFolder(*dialog, second);
  EXPECT_EQ(dialog->databasePath(), second);
  EXPECT_EQ(EngineFolder(*dialog), fs::weakly_canonical(second));
  EXPECT_EQ(dialog->selectedDay(), 29);
  EXPECT_FALSE(dialog->calendar().marked(27));
  EXPECT_TRUE(dialog->calendar().marked(28));
  EXPECT_EQ(dialog->ReceiveJump("2026032900010001"), JumpResult::kShown);
  EXPECT_EQ(dialog->ReceiveJump("2026032823590001"), JumpResult::kNoRecording);

  // No marker file: ignored, the second folder stays the database.
  EXPECT_FALSE(IsBackupFolder(plain));
  ChooseFolder(*dialog, plain);
  EXPECT_EQ(dialog->databasePath(), second);
  EXPECT_TRUE(dialog->engine().IsOpen());
  EXPECT_EQ(EngineFolder(*dialog), fs::weakly_canonical(second));
  EXPECT_FALSE(dialog->dbSourcePanel().SelectBackupFolder());
  SetBackupFolderPicker([](QWidget*) { return std::optional<fs::path>(); });  // the picker cancelled
  EXPECT_FALSE(dialog->dbSourcePanel().SelectBackupFolder());
  EXPECT_EQ(EngineFolder(*dialog), fs::weakly_canonical(second));

  // A marker that does not open: the window keeps its database path.
  const fs::path broken = root() / "backups" / "broken";
  fs::create_directories(broken);
  std::ofstream(broken / "dvr_volume_info.dat") << "no header";
  EXPECT_TRUE(IsBackupFolder(broken));
  EXPECT_FALSE(dialog->OpenBackupFolder(broken));
  EXPECT_EQ(dialog->databasePath(), second);
}

TEST_F(BackupFolder, FoldersMadeByTheBackupToolOpenAndPlay) {
  // One minute before midnight and one after, copied by dvrbackup itself.
  const fs::path before = root() / "backups" / "made before midnight";
  const fs::path after = root() / "backups" / "made after midnight";
  for (const auto& [folder, minute] : {std::pair{before, "2026-03-28 23:59"}, std::pair{after, "2026-03-29 00:01"}}) {
    const auto run = recording_run::RunProgram(testing::TestBin() / "dvrbackup", {"minute", folder.string(), minute},
                                               {"DVR_ROOT=" + root().string()}, 60000);
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_TRUE(IsBackupFolder(folder)) << run.output;
  }
  auto dialog = Make();
  ChooseFolder(*dialog, before);
  EXPECT_EQ(dialog->databasePath(), before);
  EXPECT_EQ(EngineFolder(*dialog), fs::weakly_canonical(before));
  EXPECT_EQ(dialog->selectedDay(), 28);
  EXPECT_TRUE(dialog->calendar().marked(27));
  EXPECT_FALSE(dialog->calendar().marked(28));
  EXPECT_EQ(dialog->ReceiveJump("2026032823593001"), JumpResult::kShown);
  EXPECT_EQ(dialog->display().GetSelectedFrame()->header.time.wMinute, 59);
  EXPECT_EQ(dialog->ReceiveJump("2026032900013001"), JumpResult::kNoRecording);  // only in the other folder

  ChooseFolder(*dialog, after);
  EXPECT_EQ(EngineFolder(*dialog), fs::weakly_canonical(after));
  EXPECT_EQ(dialog->selectedDay(), 29);
  EXPECT_EQ(dialog->ReceiveJump("2026032900013001"), JumpResult::kShown);
  EXPECT_EQ(dialog->display().GetSelectedFrame()->header.time.wMinute, 1);
  EXPECT_EQ(dialog->ReceiveJump("2026032823593001"), JumpResult::kNoRecording);
}

}  // namespace
}  // namespace replay
