// The backup window on the three-day recording: the precise job from the
// day view, the period dialog, the size estimate, the keys and the drag,
// the Auto Start box, the debug start and the CD burn of a manual job.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <fstream>

#include "archiver/app/period_dlg.h"
#include "skinctl/num_edit.h"
#include "archiver/app/tests/archiver_window_fixture.h"
#include "archiver/app/tree_selection.h"
#include "archiver/auto_start.h"
#include "archiver/backup_settings.h"
#include "archiver/tests/backup_frames.h"
#include "platform/disc/tests/disc_test_support.h"
#include "platform/facekit/facekit.h"
#include "platform/facekit/skin_access.h"
#include "platform/win/message_box.h"
#include "platform/win/profile.h"

namespace archiver {
namespace {

namespace fs = std::filesystem;

void ExpandAll(QTreeWidgetItem* item, int depth) {
  item->setExpanded(true);
  if (depth > 0)
    for (int i = 0; i < item->childCount(); ++i) ExpandAll(item->child(i), depth - 1);
}

std::vector<fs::path> Folders(const fs::path& parent) {
  std::vector<fs::path> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(parent, ec))
    if (e.is_directory()) out.push_back(e.path());
  std::sort(out.begin(), out.end());
  return out;
}

// The first day node of that date whose camera has an hour of two minutes or more.
QTreeWidgetItem* CameraHour(CRecordTree& tree, const QString& date, const QString& camera) {
  for (int d = 0; d < tree.topLevelItemCount(); ++d) {
    QTreeWidgetItem* day = tree.topLevelItem(d);
    if (!day->text(0).startsWith(date)) continue;
    for (int c = 0; c < day->childCount(); ++c)
      if (day->child(c)->text(0) == camera)
        for (int h = 0; h < day->child(c)->childCount(); ++h)
          if (day->child(c)->child(h)->childCount() >= 2) return day->child(c)->child(h);
  }
  return nullptr;
}

class ArchiverWindowJobs : public ArchiverWindow {
 protected:
  fs::path settingsFile() const { return CBackupSettings().file(); }
};

// Two minutes of camera 2 ticked in the day view: one MB folder holding
// only their frames, which decode; both views pictured.
TEST_F(ArchiverWindowJobs, APreciseJobOfTwoTickedMinutes) {
  shell::testing::App();
  CArchiverDlg dialog(Options(LoginWithRight()));
  dialog.StartUp();
  CRecordTree& tree = dialog.tree();
  ASSERT_GT(tree.topLevelItemCount(), 0);
  ExpandAll(tree.topLevelItem(0), 2);
  dialog.grab().save(QString::fromStdString((Artefacts() / "archiver-volumes.png").string()));

  dialog.button(kIdPrecise).click();
  EXPECT_FALSE(dialog.fastMode());
  QTreeWidgetItem* hour = CameraHour(tree, "2026/10/25", "02 Kamera");
  ASSERT_NE(hour, nullptr);
  EXPECT_EQ(hour->text(0).right(4), "Godz");
  tree.ToggleItem(hour->child(0));
  EXPECT_EQ(hour->checkState(0), Qt::PartiallyChecked);
  EXPECT_EQ(hour->parent()->parent()->checkState(0), Qt::PartiallyChecked);
  tree.ToggleItem(hour->child(1));
  const int firstMinute = hour->child(0)->text(0).left(2).toInt();
  const int hourNumber = hour->text(0).left(2).toInt();
  ExpandAll(hour->parent()->parent(), 3);
  tree.scrollToItem(hour);
  dialog.grab().save(QString::fromStdString((Artefacts() / "archiver-days.png").string()));

  const std::vector<TickedMinute> minutes = TickedMinutes(tree.model());
  ASSERT_EQ(minutes.size(), 2u) << "each minute once, though two drives may hold the day";
  dialog.targetEdit().setText(QString::fromStdString((target_ / "out").string()));
  dialog.button(kIdStart).click();
  ASSERT_TRUE(dialog.JobRunning());
  ASSERT_TRUE(shell::testing::PumpUntil([&] { return !dialog.JobRunning(); }, 60000));

  const std::vector<fs::path> made = Folders(target_ / "out");
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0].filename().string().substr(0, 2), "MB");
  recstore::CMP4DB db;
  ASSERT_EQ(db.OpenSearchDataBase(made[0].c_str()), 1);
  const std::vector<testing::Frame> frames = testing::ReadBackup(db, made[0]);
  ASSERT_FALSE(frames.empty());
  for (const testing::Frame& f : frames) {
    EXPECT_EQ(f.header.camera, 1);
    EXPECT_EQ(f.header.time.wDay, 25);
    EXPECT_EQ(f.header.time.wHour, hourNumber);
    EXPECT_TRUE(f.header.time.wMinute == firstMinute || f.header.time.wMinute == firstMinute + 1)
        << f.header.time.wMinute;
  }
  const testing::Decoded decoded = testing::DecodeCamera(frames, 1);
  EXPECT_GT(decoded.pictures, 0);
  EXPECT_EQ(decoded.decoded, decoded.pictures);
  CStatusList& rows = dialog.statusList();
  EXPECT_EQ(rows.topLevelItem(rows.topLevelItemCount() - 1)->text(0).toStdString(), facekit::GetSkinText(6));
  // A progress row a minute, naming the camera of the last frame.
  // (A minute's copy opens with a key frame that may be of the minute
  // before, so the minutes can alternate.)
  int progressRows = 0, named = 0;
  for (int i = 0; i < rows.topLevelItemCount(); ++i)
    if (rows.topLevelItem(i)->text(0).startsWith(QString("2026-10-25 %1:").arg(hourNumber, 2, 10, QChar('0')))) {
      ++progressRows;
      named += rows.topLevelItem(i)->text(1) == "Kam=02";
      EXPECT_TRUE(rows.topLevelItem(i)->text(1).isEmpty() || rows.topLevelItem(i)->text(1) == "Kam=02");
    }
  EXPECT_GE(progressRows, 2);
  EXPECT_GE(named, 1);
  dialog.grab().save(QString::fromStdString((Artefacts() / "archiver-precise-done.png").string()));
}

// The period dialog in the day view: 10:00 to 10:00 of the 25th with
// camera 2 ticks that one minute of that camera; in fast mode the period
// and the estimate only give the hint; Enter leaves the dialog open,
// Escape closes it without a selection.
TEST_F(ArchiverWindowJobs, ThePeriodDialogTicksOneMinuteOfOneCamera) {
  shell::testing::App();
  ArchiverOptions options = Options(LoginWithRight());
  bool pictured = false;
  options.period = [&](CPeriodDlg& period) {
    for (auto [field, value] : {std::pair{CPeriodDlg::kFromYear, 2026}, {CPeriodDlg::kFromMonth, 10},
                                {CPeriodDlg::kFromDay, 25}, {CPeriodDlg::kFromHour, 10}, {CPeriodDlg::kFromMinute, 0},
                                {CPeriodDlg::kToYear, 2026}, {CPeriodDlg::kToMonth, 10}, {CPeriodDlg::kToDay, 25},
                                {CPeriodDlg::kToHour, 10}, {CPeriodDlg::kToMinute, 0}})
      period.field(field).SetValue(float(value));
    period.camera(1).setChecked(true);
    if (!pictured) period.grab().save(QString::fromStdString((Artefacts() / "archiver-period.png").string()));
    pictured = true;
    return true;
  };
  CArchiverDlg dialog(options);
  dialog.StartUp();
  {
    Boxes boxes;
    dialog.button(kIdPeriod).click();
    dialog.button(kIdPrecise).click();
    dialog.button(kIdEstimate).click();
    ASSERT_EQ(boxes.shown.size(), 2u);
    for (const auto& [text, caption] : boxes.shown) {
      EXPECT_EQ(text, facekit::GetSkinText(25));
      EXPECT_EQ(caption, "Backup");
    }
  }
  EXPECT_FALSE(pictured) << "no period dialog in fast mode";
  dialog.button(kIdPeriod).click();
  ASSERT_TRUE(pictured);
  const std::vector<TickedMinute> minutes = TickedMinutes(dialog.tree().model());
  ASSERT_EQ(minutes.size(), 1u);
  EXPECT_EQ((std::array{minutes[0].year, minutes[0].month, minutes[0].day, minutes[0].hour, minutes[0].minute}),
            (std::array{2026, 10, 25, 10, 0}));
  for (int c = 0; c < kBackupCameras; ++c) EXPECT_EQ(minutes[0].cameras[size_t(c)], c == 1 ? 1 : 0) << c;

  // The dialog itself: the start values, Enter, then Escape.
  CPeriodDlg period(&dialog, 2026, 12, 19);
  tagPERIOD_POINT from, to;
  period.Selection(from, to);
  EXPECT_EQ((std::array{from.year, from.month, from.day, from.hour, from.minute}), (std::array{2026, 12, 19, 0, 0}));
  EXPECT_EQ((std::array{to.year, to.month, to.day, to.hour, to.minute}), (std::array{2026, 12, 19, 23, 59}));
  bool stayedOpen = false;
  QTimer::singleShot(0, [&] {
    QTest::keyClick(&period.field(CPeriodDlg::kFromDay).Edit(), Qt::Key_Return);
    stayedOpen = period.isVisible();
    QTest::keyClick(&period.field(CPeriodDlg::kFromDay).Edit(), Qt::Key_Escape);
  });
  EXPECT_EQ(period.exec(), QDialog::Rejected);
  EXPECT_TRUE(stayedOpen);
}

// The estimate of ticked volume files: 64 MiB each and a day index a day.
TEST_F(ArchiverWindowJobs, TheSizeEstimateCountsTheTickedVolumes) {
  shell::testing::App();
  CArchiverDlg dialog(Options(LoginWithRight()));
  dialog.StartUp();
  CRecordTree& tree = dialog.tree();
  QTreeWidgetItem* day = tree.topLevelItem(0);
  ASSERT_NE(day, nullptr);
  std::vector<QTreeWidgetItem*> volumes;
  for (int h = 0; h < day->childCount(); ++h)
    for (int v = 0; v < day->child(h)->childCount(); ++v) volumes.push_back(day->child(h)->child(v));
  ASSERT_GE(volumes.size(), 4u);
  Boxes boxes;
  dialog.button(kIdEstimate).click();
  EXPECT_TRUE(boxes.shown.empty()) << "nothing ticked, nothing shown";
  // Ticked with the mouse on their check images; a click on a label ticks nothing.
  tree.resize(tree.width(), 2000);
  ExpandAll(day, 1);
  QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualItemRect(volumes[3]).center());
  EXPECT_EQ(volumes[3]->checkState(0), Qt::Unchecked);
  for (int i = 0; i < 3; ++i) {
    const QRect check = tree.CheckRect(volumes[size_t(i)]);
    ASSERT_FALSE(check.isEmpty());
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, check.center());
    EXPECT_EQ(volumes[size_t(i)]->checkState(0), Qt::Checked) << i;
  }
  dialog.button(kIdEstimate).click();
  dialog.button(kIdLimit).click();
  dialog.limitEdit().setText("100");
  dialog.button(kIdEstimate).click();
  ASSERT_EQ(boxes.shown.size(), 2u);
  EXPECT_EQ(boxes.shown[0].first, "Estimated size: 193 MB");
  EXPECT_EQ(boxes.shown[1].first, "Estimated size: 193 MB \r\n\r\nFolders needed: 2 \r\n\r\nSize limit: 100 MB");
}

// Escape, F1 and F4 do nothing; a press on a free spot drags the window;
// Exit asks first.
TEST_F(ArchiverWindowJobs, KeysDragAndTheExitQuestion) {
  shell::testing::App();
  ArchiverOptions options = Options(LoginWithRight());
  options.hidden = false;
  CArchiverDlg dialog(options);
  dialog.StartUp();
  ASSERT_TRUE(dialog.isVisible());
  for (QWidget* target : std::initializer_list<QWidget*>{&dialog, &dialog.targetEdit()})
    for (Qt::Key key : {Qt::Key_Escape, Qt::Key_F1, Qt::Key_F4}) QTest::keyClick(target, key, Qt::AltModifier);
  EXPECT_TRUE(dialog.isVisible());

  const QPoint before = dialog.pos();
  QTest::mousePress(&dialog, Qt::LeftButton, {}, QPoint(700, 290));
  QMouseEvent move(QEvent::MouseMove, QPointF(730, 310), dialog.mapToGlobal(QPointF(730, 310)), Qt::NoButton,
                   Qt::LeftButton, {});
  QApplication::sendEvent(&dialog, &move);
  QTest::mouseRelease(&dialog, Qt::LeftButton, {}, QPoint(730, 310));
  EXPECT_EQ(dialog.pos() - before, QPoint(30, 20));

  Boxes no(win::IDNO);
  dialog.button(kIdExit).click();
  ASSERT_EQ(no.shown.size(), 1u);
  EXPECT_EQ(no.shown[0], (std::pair{facekit::GetSkinText(3), std::string("Kopia")}));
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(StateFile(), dvr::records::kBackupIdle);
}

// The Auto Start box writes and removes the autostart entry (the user's
// with AllUser 0, the system-wide one by default) and STARTUP.
TEST_F(ArchiverWindowJobs, TheAutoStartBoxKeepsTheEntryAndTheSetting) {
  shell::testing::App();
  ::setenv("XDG_CONFIG_HOME", (target_ / "config").c_str(), 1);
  fs::create_directories(target_ / "system-autostart");
  struct Case {
    const char* allUser;
    fs::path folder;
  } cases[] = {{"0", target_ / "config" / "autostart"}, {nullptr, target_ / "system-autostart"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.allUser ? c.allUser : "AllUser missing");
    if (c.allUser) win::WritePrivateProfileString("SYSTEM", "AllUser", c.allUser, settingsFile());
    else win::WritePrivateProfileString("SYSTEM", "AllUser", std::nullopt, settingsFile());
    CArchiverDlg dialog(Options(LoginWithRight()));
    dialog.StartUp();
    dialog.button(kIdAutoStart).click();
    EXPECT_TRUE(fs::exists(c.folder / kAutoStartName));
    EXPECT_EQ(win::GetPrivateProfileInt("General_Setup", "STARTUP", -1, settingsFile()), 1);
    dialog.button(kIdAutoStart).click();
    EXPECT_FALSE(fs::exists(c.folder / kAutoStartName));
    EXPECT_EQ(win::GetPrivateProfileInt("General_Setup", "STARTUP", -1, settingsFile()), 0);
  }
  ::unsetenv("XDG_CONFIG_HOME");
}

// The hidden debug button runs the first schedule entry at once, here as
// a database job (precise mode) from its resume position; a second press
// during the job starts nothing.
TEST_F(ArchiverWindowJobs, TheDebugStartRunsTheFirstEntryOnce) {
  shell::testing::App();
  const SYSTEMTIME resume{2026, 10, 0, 26, 10, 1, 30, 0};
  std::ofstream(settingsFile(), std::ios::app)
      << "\n[BACKUP]\nLEN=1\nCAMERA1=0,1\nTIME1=23,59\nBACKUP_METHOD1=1\nPATH1=" << (target_ / "auto").string()
      << "\nBACKUP_LASTPOS1=" << CBackupSettings::SystemTimeToTime(resume) << "\n";
  CArchiverDlg dialog(Options(LoginWithRight()));
  dialog.StartUp();
  dialog.button(kIdPrecise).click();
  QPushButton* debug = nullptr;
  for (QPushButton* b : dialog.findChildren<QPushButton*>())
    if (b->text() == "Debug Routine") debug = b;
  ASSERT_NE(debug, nullptr);
  EXPECT_FALSE(debug->isVisible());
  debug->click();
  ASSERT_TRUE(dialog.JobRunning());
  debug->click();
  ASSERT_TRUE(shell::testing::PumpUntil([&] { return !dialog.JobRunning(); }, 60000));
  const std::vector<fs::path> made = Folders(target_ / "auto");
  ASSERT_EQ(made.size(), 1u) << "one job, one folder";
  EXPECT_EQ(made[0].filename().string().substr(0, 2), "AB");
  recstore::CMP4DB db;
  ASSERT_EQ(db.OpenSearchDataBase(made[0].c_str()), 1);
  const std::vector<testing::Frame> frames = testing::ReadBackup(db, made[0]);
  ASSERT_FALSE(frames.empty());
  for (const testing::Frame& f : frames) {
    EXPECT_LE(f.header.camera, 1);
    EXPECT_EQ(f.header.time.wDay, 26);
  }
  CStatusList& rows = dialog.statusList();
  EXPECT_EQ(rows.topLevelItem(rows.topLevelItemCount() - 1)->text(0).toStdString(), facekit::GetSkinText(9));
}

// With the CD box on, a fast job without a limit hands its folder a drive
// to the burn; split by a limit into numbered folders, nothing is burnt; a
// limit below 300 MB stops it with a message.
TEST_F(ArchiverWindowJobs, AFastJobHandsItsDriveFoldersToTheBurn) {
  shell::testing::App();
  ArchiverOptions options = Options(LoginWithRight());
  std::vector<std::vector<std::string>> burns;
  options.burn = [&](const std::vector<std::string>& folders) { burns.push_back(folders); };
  CArchiverDlg dialog(options);
  dialog.StartUp();
  CRecordTree& tree = dialog.tree();
  // The first volume of a day of each drive.
  for (const char* drive : {"( D: )", "( E: )"})
    for (int d = 0; d < tree.topLevelItemCount(); ++d)
      if (QTreeWidgetItem* day = tree.topLevelItem(d); day->text(0).contains(drive) && day->childCount() > 0) {
        tree.ToggleItem(day->child(0)->child(0));
        break;
      }
  ASSERT_EQ(TickedVolumeFiles(tree.model()).volumes.size(), 2u);
  dialog.button(kIdBurnCheck).click();
  ASSERT_TRUE(dialog.button(kIdBurnCheck).isChecked());
  dialog.targetEdit().setText(QString::fromStdString((target_ / "cd").string()));
  dialog.button(kIdStart).click();
  ASSERT_TRUE(shell::testing::PumpUntil([&] { return !dialog.JobRunning(); }, 60000));
  ASSERT_EQ(burns.size(), 1u);
  ASSERT_EQ(burns[0].size(), 2u);
  for (const std::string& folder : burns[0]) EXPECT_TRUE(fs::is_directory(folder)) << folder;

  // A limit the ticked files pass: numbered folders.
  tree.ToggleItem(tree.topLevelItem(0));  // partly ticked: unticked
  tree.ToggleItem(tree.topLevelItem(0));
  ASSERT_GE(TickedVolumeFiles(tree.model()).volumes.size(), 6u);
  dialog.button(kIdLimit).click();
  dialog.limitEdit().setText("300");
  dialog.targetEdit().setText(QString::fromStdString((target_ / "cd-limit").string()));
  dialog.button(kIdStart).click();
  ASSERT_TRUE(shell::testing::PumpUntil([&] { return !dialog.JobRunning(); }, 60000));
  EXPECT_EQ(burns.size(), 1u) << "numbered folders are not burnt";
  EXPECT_GE(Folders(target_ / "cd-limit").size(), 2u);
  for (const fs::path& folder : Folders(target_ / "cd-limit")) EXPECT_EQ(folder.string().find('_') != std::string::npos, true);

  // A limit below 300 MB copies nothing and says so.
  Boxes boxes;
  dialog.limitEdit().setText("299");
  dialog.targetEdit().setText(QString::fromStdString((target_ / "small").string()));
  dialog.button(kIdStart).click();
  ASSERT_TRUE(shell::testing::PumpUntil([&] { return !dialog.JobRunning(); }, 60000));
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0], (std::pair{facekit::GetSkinText(29), std::string("Backup")}));
  EXPECT_TRUE(Folders(target_ / "small").empty());
  CStatusList& rows = dialog.statusList();
  EXPECT_EQ(rows.topLevelItem(rows.topLevelItemCount() - 1)->text(0).toStdString(), facekit::GetSkinText(6));
}

// The same through the disc writer's own dialog into its image
// pseudo-recorder: the image read back holds a folder that opens.
TEST_F(ArchiverWindowJobs, TheBurntImageHoldsTheBackupFolder) {
  if (!fs::exists("/usr/bin/osirrox")) GTEST_SKIP() << "no osirrox";
  shell::testing::App();
  const fs::path image = root_ / "disc.iso";
  ASSERT_TRUE(win::WritePrivateProfileString("Image", "Path", image.string(), root_ / "disc.ini"));
  ASSERT_TRUE(win::WritePrivateProfileString("Image", "Sectors", "360000", root_ / "disc.ini"));
  CArchiverDlg dialog(Options(LoginWithRight()));
  dialog.StartUp();
  CRecordTree& tree = dialog.tree();
  QTreeWidgetItem* volume = tree.topLevelItem(0)->child(0)->child(0);
  tree.ToggleItem(volume);
  dialog.button(kIdBurnCheck).click();
  ASSERT_TRUE(dialog.button(kIdBurnCheck).isChecked()) << "the disc writer is there";
  dialog.targetEdit().setText(QString::fromStdString((target_ / "cd").string()));
  bool burnt = false;
  QTimer* watch = new QTimer(&dialog);
  QObject::connect(watch, &QTimer::timeout, [&] {
    auto* burn = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!burn || burnt) return;
    burnt = true;
    auto* recorders = burn->findChild<QComboBox*>("1002");
    ASSERT_NE(recorders, nullptr);
    recorders->setCurrentIndex(recorders->count() - 1);
    burn->findChild<QLineEdit*>("4003")->setText("BACKUP");
    QPushButton* start = burn->findChild<QPushButton*>("1010");
    start->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return start->isEnabled(); }, 60000));
    EXPECT_EQ(burn->findChild<QLineEdit*>("1005")->text(), "burning is completed");
    burn->done(0);
  });
  watch->start(50);
  dialog.button(kIdStart).click();
  ASSERT_TRUE(shell::testing::PumpUntil([&] { return !dialog.JobRunning() && burnt; }, 90000));
  shell::testing::PumpUntil([] { return QApplication::activeModalWidget() == nullptr; }, 5000);
  watch->stop();
  const std::vector<fs::path> made = Folders(target_ / "cd");
  ASSERT_EQ(made.size(), 1u);
  const fs::path extracted = root_ / "extracted";
  ASSERT_TRUE(disc::testing::ExtractImage(image, extracted));
  const fs::path copy = extracted / "BACKUP" / made[0].filename();
  ASSERT_TRUE(fs::is_directory(copy)) << copy;
  EXPECT_EQ(disc::testing::ReadFile(copy / "M4DATA00001.DAT"), disc::testing::ReadFile(made[0] / "M4DATA00001.DAT"));
  recstore::CMP4DB db;
  EXPECT_EQ(db.OpenSearchDataBase(copy.c_str()), 1);
}

}  // namespace
}  // namespace archiver

namespace archiver {
namespace {

std::vector<std::string> RootLabels(CRecordTree& tree) {
  std::vector<std::string> out;
  for (int i = 0; i < tree.topLevelItemCount(); ++i) out.push_back(tree.topLevelItem(i)->text(0).toStdString());
  return out;
}

// Reload in fast mode builds the volume view from the volume headers, in
// recording order; a fast job copies from it too. A drive gone away is
// listed last as missing and cannot be ticked.
TEST_F(ArchiverWindowJobs, TheHeaderBuiltViewAndAMissingDrive) {
  shell::testing::App();
  {
    CArchiverDlg dialog(Options(LoginWithRight()));
    dialog.StartUp();
    CRecordTree& tree = dialog.tree();
    dialog.button(kIdReload).click();
    EXPECT_TRUE(dialog.fastMode());
    const std::vector<std::string> roots = RootLabels(tree);
    ASSERT_FALSE(roots.empty());
    for (const std::string& label : roots) EXPECT_NE(label.find("[ "), std::string::npos) << label;
    QTreeWidgetItem* volume = tree.topLevelItem(0)->child(0)->child(0);
    EXPECT_TRUE(volume->text(0).contains(QRegularExpression(R"(^\d{5} \[\d\d:\d\d:\d\d - )"))) << volume->text(0).toStdString();
    tree.ToggleItem(volume);
    dialog.targetEdit().setText(QString::fromStdString((target_ / "headers").string()));
    dialog.button(kIdStart).click();
    ASSERT_TRUE(shell::testing::PumpUntil([&] { return !dialog.JobRunning(); }, 60000));
    const std::vector<fs::path> made = Folders(target_ / "headers");
    ASSERT_EQ(made.size(), 1u);
    recstore::CMP4DB db;
    EXPECT_EQ(db.OpenSearchDataBase(made[0].c_str()), 1);
  }
  fs::rename(win::DriveRoot('E'), root_ / "drives" / "e-away");
  for (bool precise : {false, true}) {
    SCOPED_TRACE(precise ? "day view" : "volume view");
    CArchiverDlg dialog(Options(LoginWithRight()));
    dialog.StartUp();
    if (precise) dialog.button(kIdPrecise).click();
    CRecordTree& tree = dialog.tree();
    const std::vector<std::string> roots = RootLabels(tree);
    ASSERT_GE(roots.size(), 2u);
    EXPECT_EQ(roots.back(), "E: (missing)");
    for (size_t i = 0; i + 1 < roots.size(); ++i) EXPECT_NE(roots[i].find("( D: )"), std::string::npos) << roots[i];
    QTreeWidgetItem* missing = tree.topLevelItem(tree.topLevelItemCount() - 1);
    EXPECT_FALSE(missing->flags() & Qt::ItemIsEnabled);
    tree.ToggleItem(missing);
    EXPECT_TRUE(TickedMinutes(tree.model()).empty());
    EXPECT_FALSE(missing->data(0, Qt::CheckStateRole).isValid()) << "no check image";
  }
}

// The small buttons: the default path asks and saves, a saved path that
// does not exist shows "C:\"; the browser that is not there says so, and
// so does the CD box without the disc writer; with
// CDBURN_XP_USE 0 the CD button starts CDBURN's program without a shell;
// the period dialog's own accept image.
TEST_F(ArchiverWindowJobs, TheSmallButtons) {
  shell::testing::App();
  const std::string folder = (target_ / "default").string();
  fs::create_directories(folder);
  win::WritePrivateProfileString("General_Setup", "LAST_BACKUP_PATH", (target_ / "gone").string(), settingsFile());
  const fs::path marker = target_ / "burnt; touch injected";
  const fs::path script = target_ / "burner";
  std::ofstream(script) << "#!/bin/sh\nprintf '%s|' \"$@\" > \"$1.part\" && mv \"$1.part\" \"$1\"\n";
  fs::permissions(script, fs::perms::owner_all);
  win::WritePrivateProfileString("SYSTEM", "CDBURN_XP_USE", "0", settingsFile());
  win::WritePrivateProfileString("SYSTEM", "CDBURN", script.string() + " \"" + marker.string() + "\"", settingsFile());
  CArchiverDlg dialog(Options(LoginWithRight()));
  dialog.StartUp();
  EXPECT_EQ(dialog.targetEdit().text(), "C:\\");
  {
    dialog.targetEdit().setText(QString::fromStdString(folder));
    Boxes no(win::IDNO);
    dialog.button(kIdDefaultPath).click();
    ASSERT_EQ(no.shown.size(), 1u);
    EXPECT_NE(no.shown[0].first.find("(" + folder + ")"), std::string::npos) << no.shown[0].first;
    EXPECT_EQ(CBackupSettings().LastBackupPath(), (target_ / "gone").string());
  }
  {
    Boxes yes(win::IDYES);
    dialog.button(kIdDefaultPath).click();
    EXPECT_EQ(CBackupSettings().LastBackupPath(), folder);
  }
  {
    Boxes boxes;
    dialog.button(kIdBrowser).click();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0], (std::pair{facekit::GetSkinText(28), std::string("Backup")}));
  }
  {
    // Without the disc writer library the CD box says so and stays off.
    const std::string bin = shell::testing::TestBin().string();
    ::setenv("DVR_TEST_BIN", target_.c_str(), 1);
    Boxes boxes;
    dialog.button(kIdBurnCheck).click();
    ::setenv("DVR_TEST_BIN", bin.c_str(), 1);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0], (std::pair{facekit::GetSkinText(30), std::string("Backup")}));
    EXPECT_FALSE(dialog.button(kIdBurnCheck).isChecked());
  }
  dialog.button(kIdBurn).click();
  EXPECT_TRUE(QTest::qWaitFor([&] { return fs::exists(marker); }, 5000));
  EXPECT_EQ(disc::testing::ReadFile(marker), marker.string() + "|");
  EXPECT_TRUE(fs::exists(target_ / "burnt; touch injected")) << "one argument, no shell";

  CPeriodDlg period(&dialog, 2026, 10, 25);
  QTimer::singleShot(0, [&] {
    QRect accept;
    facekit::GetItemRect(CPeriodDlg::kAccept, accept);
    QTest::mousePress(&period, Qt::LeftButton, {}, accept.center());
    EXPECT_EQ(period.pressed(), CPeriodDlg::kAccept);
    QTest::mouseRelease(&period, Qt::LeftButton, {}, accept.center());
  });
  EXPECT_EQ(period.exec(), QDialog::Accepted);
}

}  // namespace
}  // namespace archiver

namespace archiver {
namespace {

// Without its skin the window says "Resource Error" and is not made.
TEST_F(ArchiverWindowJobs, NoSkinNoWindow) {
  shell::testing::App();
  ArchiverOptions options = Options(LoginWithRight());
  options.skinFolder = target_ / "no-skin";
  Boxes boxes;
  CArchiverDlg dialog(options);
  EXPECT_FALSE(dialog.skinLoaded());
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0], (std::pair{std::string("Resource Error"), std::string("Backup")}));
}

}  // namespace
}  // namespace archiver
