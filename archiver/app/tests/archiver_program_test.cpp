// The backup program on the three-day recording: its window's job in the
// test's process, and the program as another program sees it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTimer>
#include <QTest>
#include <QTreeWidget>
#include <QLineEdit>
#include <chrono>
#include <filesystem>
#include <thread>

#include "archiver/app/tests/archiver_window_fixture.h"
#include "archiver/app/tree_selection.h"
#include "platform/facekit/skin_access.h"
#include "common/gatekeep/gatekeep_login.h"
#include "archiver/tests/three_day_recording.h"
#include "common/records/backup_state.h"
#include "common/records/program_records.h"
#include "common/shell/tests/qt_test_app.h"
#include "platform/recstore/mp4db.h"
#include "platform/win/message_box.h"
#include "platform/win/file_lock.h"
#include "tools/dvrrecord/child_process.h"

namespace archiver {
namespace {

namespace fs = std::filesystem;

// Two ticked volumes of D copied into one MB folder that opens as a
// database; during the job the query answers 3, the state file says 3 and
// the program does not end; the selection cannot be changed.
TEST_F(ArchiverWindow, AFastJobOfTickedVolumes) {
  shell::testing::App();
  int logins = 0;
  bool mayBackUp = false;
  CArchiverDlg dialog(Options([&](dvr::gatekeep::USERINFO* user) {
    ++logins;
    user->rights[dvr::config::POS_EXPORT] = mayBackUp ? 1 : 0;
    return dvr::gatekeep::kLoginAccepted;
  }));
  dialog.StartUp();
  EXPECT_EQ(StateFile(), dvr::records::kBackupIdle);
  CRecordTree& tree = dialog.tree();
  // Two volume files of one day of D.
  std::vector<QTreeWidgetItem*> volumes;
  for (int d = 0; d < tree.topLevelItemCount() && volumes.size() < 2; ++d) {
    QTreeWidgetItem* day = tree.topLevelItem(d);
    if (!day->text(0).contains("( D: )")) continue;
    for (int h = 0; h < day->childCount(); ++h)
      for (int v = 0; v < day->child(h)->childCount(); ++v) volumes.push_back(day->child(h)->child(v));
  }
  ASSERT_GE(volumes.size(), 2u);
  tree.ToggleItem(volumes[0]);
  tree.ToggleItem(volumes[1]);
  const TickedVolumes ticked = TickedVolumeFiles(tree.model());
  ASSERT_EQ(ticked.volumes.size(), 2u);
  EXPECT_GE(ticked.dayCount, 1u);
  dialog.targetEdit().setText(QString::fromStdString((target_ / "out").string()));

  // An account without the backup right starts nothing.
  dialog.button(kIdStart).click();
  EXPECT_EQ(logins, 1);
  EXPECT_FALSE(dialog.JobRunning());
  CStatusList* rows = &dialog.statusList();
  ASSERT_GE(rows->topLevelItemCount(), 1);
  EXPECT_EQ(rows->topLevelItem(rows->topLevelItemCount() - 1)->text(0).toStdString(), facekit::GetSkinText(36));
  mayBackUp = true;
  dialog.button(kIdStart).click();
  EXPECT_TRUE(dialog.JobRunning());
  EXPECT_EQ(StateFile(), dvr::records::kBackupWorking);
  EXPECT_FALSE(tree.isEnabled());
  EXPECT_FALSE(dialog.button(kIdPrecise).isEnabled()) << "the mode would rebuild the tree";
  EXPECT_FALSE(dialog.button(kIdPeriod).isEnabled());
  EXPECT_FALSE(dialog.RequestExit()) << "no end during a job";
  {
    // Enter is the exit button, which asks, and a yes is refused too.
    Boxes yes(win::IDYES);
    QTest::keyClick(&dialog, Qt::Key_Return);
    EXPECT_EQ(yes.shown.size(), 1u);
    EXPECT_TRUE(dialog.JobRunning());
    EXPECT_NE(StateFile(), dvr::records::kBackupEnded);
  }
  ASSERT_TRUE(shell::testing::PumpUntil([&] { return !dialog.JobRunning(); }, 20000));
  EXPECT_TRUE(tree.isEnabled());
  EXPECT_EQ(StateFile(), dvr::records::kBackupIdle);

  std::vector<fs::path> made;
  for (const auto& e : fs::directory_iterator(target_ / "out")) made.push_back(e.path());
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0].filename().string().substr(0, 2), "MB");
  size_t files = 0;
  for (const auto& e : fs::directory_iterator(made[0])) files += e.path().extension() == ".DAT";
  EXPECT_EQ(files, 3u) << "two volume files and DVR_VOLUME_INFO.DAT";
  recstore::CMP4DB db;
  EXPECT_EQ(db.OpenSearchDataBase(made[0].c_str()), 1);
  ASSERT_GE(rows->topLevelItemCount(), 2);
  EXPECT_EQ(rows->topLevelItem(rows->topLevelItemCount() - 1)->text(0).toStdString(), facekit::GetSkinText(6))
      << "the end row";
}

// The program: one copy answers the query and writes the state file, a
// second start ends at once; "/A" and "/Axyz" start hidden, "/a" shown.
TEST_F(ArchiverWindow, TheProgramAnswersAndKeepsToOneCopy) {
  const fs::path bin = shell::testing::TestBin();
  const std::vector<std::string> env = {"DVR_ROOT=" + root_.string(), "QT_QPA_PLATFORM=offscreen"};
  struct Case {
    const char* arg;
    bool hidden;
  } cases[] = {{"/A", true}, {"/Axyz", true}, {"/a", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arg);
    recording_run::ChildProcess first(bin / "Archiver", target_ / "first.log", {c.arg}, env);
    ASSERT_TRUE(first.started());
    std::optional<recording_run::ProgramOutput> answer;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < limit) {
      answer = recording_run::RunProgram(bin / "winmsg", {"send", dvr::records::kArchiverWindowTitle, "0x464"}, env);
      if (answer->status == 0) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(answer && answer->status == 0) << (answer ? answer->output : "");
    EXPECT_EQ(answer->output.substr(0, 2), "1\n") << answer->output;
    EXPECT_EQ(StateFile(), dvr::records::kBackupIdle);
    const recording_run::ProgramOutput second = recording_run::RunProgram(bin / "Archiver", {}, env);
    EXPECT_EQ(second.status, 1) << second.output;
    recording_run::RunProgram(bin / "winmsg", {"send", dvr::records::kArchiverWindowTitle, "0x10"}, env);
    EXPECT_EQ(first.Wait(10000), 0);
    EXPECT_EQ(first.Errors().find(", hidden") != std::string::npos, c.hidden) << first.Errors();
    EXPECT_EQ(StateFile(), dvr::records::kBackupEnded);
  }
}

}  // namespace
}  // namespace archiver

namespace archiver {
namespace {

// The gatekeeper's own dialog over accounts that dvrconfig added: one with
// the export right starts the job, one without is told skin text 36.
TEST_F(ArchiverWindow, TheGatekeepersLoginDecides) {
  shell::testing::App();
  const fs::path bin = shell::testing::TestBin();
  for (const auto& [name, rights] : {std::pair{"keeper", "export"}, std::pair{"viewer", "search"}}) {
    const recording_run::ProgramOutput added = recording_run::RunProgram(
        bin / "dvrconfig", {"user", "add", name, "--rights", rights},
        {"DVR_ROOT=" + root_.string(), "DVR_USER_PASSWORD=pw" + std::string(name).substr(0, 3)});
    ASSERT_EQ(added.status, 0) << added.output;
  }
  CArchiverDlg dialog(Options(nullptr));  // the gatekeeper's dialog
  dialog.StartUp();
  CRecordTree& tree = dialog.tree();
  tree.ToggleItem(tree.topLevelItem(0)->child(0)->child(0));
  dialog.targetEdit().setText(QString::fromStdString((target_ / "login").string()));
  const auto logIn = [&](const QString& name, const QString& password) {
    QTimer::singleShot(0, &dialog, [=] {
      QWidget* login = QApplication::activeModalWidget();
      ASSERT_NE(login, nullptr);
      const auto edits = login->findChildren<QLineEdit*>();
      ASSERT_GE(edits.size(), 2);
      edits.at(0)->setText(name);
      edits.at(1)->setText(password);
      login->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    dialog.button(kIdStart).click();
  };
  {
    Boxes boxes;
    logIn("viewer", "pwvie");
    EXPECT_FALSE(dialog.JobRunning());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].first, facekit::GetSkinText(36));
  }
  logIn("keeper", "pwkee");
  EXPECT_TRUE(dialog.JobRunning());
  ASSERT_TRUE(shell::testing::PumpUntil([&] { return !dialog.JobRunning(); }, 60000));
  EXPECT_EQ(std::distance(fs::directory_iterator(target_ / "login"), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace archiver
