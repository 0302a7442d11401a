// The dialog "Motion Sift" driven with QTest on the search recording: an
// area dragged over the moving box, a search from the Search button, rows
// at the times the box moved, the slider's player over the hits, and the
// export player a double click opens, whose Start Avi / Stop Avi leaves a
// clip package. Screenshots of both windows go to build/artefacts.
#include <QDateEdit>
#include <QTest>
#include <QTimeEdit>
#include <filesystem>
#include <fstream>

#include "common/bookmarks/search_bookmarks.h"
#include "common/shell/tests/qt_test_app.h"
#include "platform/win/message_box.h"
#include "platform/win/paths.h"
#include "sifter/app/export_player_dlg.h"
#include "sifter/app/sifter_dlg.h"
#include "sifter/tests/search_run.h"
#include "sifter/tests/sifter_recording.h"
#include "tools/dvrrecord/child_process.h"

namespace sifter::app {
namespace {

namespace fs = std::filesystem;
using shell::testing::App;
using shell::testing::PumpUntil;
using shell::testing::TestBin;
using sifter::testing::Ms;

// Lies beside the test binaries, outside output_, so the screenshots stay after TearDown. Creating
// a folder that already exists is no error, so each test may call this again.
fs::path Artefacts() {
  const fs::path folder = TestBin().parent_path() / "artefacts";
  fs::create_directories(folder);
  return folder;
}

// Each test gets a fresh dialog over the shared search recording. Message boxes are answered at
// once and kept as text, and files a test writes go under output_.
class RecordedDialog : public sifter::testing::SearchRecordingTest {
 protected:
  void SetUp() override {
    sifter::testing::SearchRecordingTest::SetUp();
    App();
    // The low four bits of the type hold the button set and the icon flags lie above them, so the
    // mask finds a Yes/No box whatever its icon. It is answered Yes, other boxes OK, and no box
    // waits for a user.
    win::SetMessageBoxPresenter([this](std::string_view text, std::string_view caption, win::UINT type) {
      messages.push_back(std::string(caption) + ": " + std::string(text));
      return std::optional<int>((type & 0xF) == win::MB_YESNO ? win::IDYES : win::IDOK);
    });
    // The process id keeps test programs running side by side out of each other's folder. Emptying
    // it first drops what an earlier process with the same id may have left.
    output_ = fs::path(::testing::TempDir()) / ("sifter-output-" + std::to_string(::getpid()));
    fs::remove_all(output_);
    fs::create_directories(output_);
    SifterDlgSettings settings;
    settings.chooseSaveFile = [this] { return (output_ / "still.jpg").string(); };
    settings.printFile = output_ / "print.pdf";
    // Bits 0 and 1 are set: the first two cameras.
    settings.command.cameraMask = 0x3;
    settings.command.date = "20260328";
    settings.channels = 2;
    dialog = std::make_unique<CSifterDlg>(settings);
    dialog->engine().SetClipSources({TestBin() / "Unpacker", TestBin() / "MovieShow"});
    dialog->show();
    // A fatal failure in SetUp skips the test body, but TearDown still runs.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
  }
  // Undoes SetUp in reverse. The dialog goes first, while the presenter can still answer a box and
  // the output folder its settings point into still exists. The presenter captures this fixture,
  // so it must be taken out before the fixture dies.
  void TearDown() override {
    dialog.reset();
    fs::remove_all(output_);
    win::SetMessageBoxPresenter({});
    sifter::testing::SearchRecordingTest::TearDown();
  }
  // Finds a widget by its Qt object name and type, so renaming one in the dialog breaks these
  // tests. ASSERT_NE needs a function returning void, hence EXPECT_NE and a null result for an
  // unknown name.
  template <typename T>
  T* Child(const char* name) {
    T* child = dialog->findChild<T*>(name);
    EXPECT_NE(child, nullptr) << name;
    return child;
  }
  void SetRange(QDate fromDate, QTime from, QDate toDate, QTime to) {
    Child<QDateEdit>("fromDate")->setDate(fromDate);
    Child<QTimeEdit>("fromTime")->setTime(from);
    Child<QDateEdit>("toDate")->setDate(toDate);
    Child<QTimeEdit>("toTime")->setTime(to);
  }
  // Both points are in the pane's own coordinates. The area runs from the press to the release.
  void Drag(QPoint from, QPoint to) {
    QWidget* pane = &dialog->pane();
    QTest::mousePress(pane, Qt::LeftButton, {}, from);
    QTest::mouseMove(pane, to);
    QTest::mouseRelease(pane, Qt::LeftButton, {}, to);
  }
  // Search pressed; the search runs to its end.
  void SearchToEnd() {
    QTest::mouseClick(Child<QPushButton>("search"), Qt::LeftButton);
    // The click is delivered before mouseClick returns, so the search has to be under way by now.
    // Without this check a search that never started would pass the wait below as already
    // finished.
    ASSERT_TRUE(dialog->searching());
    ASSERT_TRUE(PumpUntil([this] { return !dialog->searching(); }, 60000));
  }
  // Goes from the list row to its offset in the engine's results and reads the frame head there.
  // The result is used unchecked, so row must be one of the listed rows, from 0 to hitCount() - 1.
  recstore::SYSTEMTIME RowTime(int row) {
    return dialog->engine().results().ReadHead(dialog->RowOffset(row))->frame.time;
  }

  // Each box shown, as "caption: text" in the order raised. Tests clear it before a step to
  // compare just that step's boxes.
  std::vector<std::string> messages;
  fs::path output_;
  std::unique_ptr<CSifterDlg> dialog;
};

TEST_F(RecordedDialog, AnAreaOverTheMovingBoxListsItsMotion) {
  // The whole recording; the box of camera 1 moved three times.
  SetRange(QDate(2026, 3, 28), QTime(23, 0), QDate(2026, 3, 29), QTime(1, 0));
  Drag({20, 20}, {80, 60});
  Drag({200, 100}, {150, 50});  // up and left of its start: not an area
  ASSERT_EQ(dialog->pane().areas().size(), 1u);
  // A QRect made from two corners includes both, so this area is 61 by 41 pixels.
  EXPECT_EQ(dialog->pane().areas()[0], QRect(QPoint(20, 20), QPoint(80, 60)));
  dialog->findChild<QLineEdit*>("sensitivity")->setText("90");
  SearchToEnd();
  EXPECT_EQ(messages, (std::vector<std::string>{"Motion Sift: Search Complete"}));
  auto* progress = Child<QProgressBar>("progress");
  // 23:00 to 01:00 across midnight is two hours, so 7200.
  EXPECT_EQ(progress->maximum(), 2 * 3600);  // the span in seconds
  EXPECT_EQ(progress->value(), progress->maximum());

  const int rows = dialog->hitCount();
  ASSERT_GT(rows, 3);
  // The first row is the first frame compared with nothing; every other row
  // lies in one of the periods the box moved in, and each period has rows.
  const int64_t began = Ms(RowTime(0));
  int inPeriod[3] = {};
  for (int row = 1; row < rows; ++row) {
    // Periods are given in seconds from the start of the recording, so row times are taken
    // relative to the first row.
    const int64_t at = Ms(RowTime(row)) - began;
    bool inside = false;
    for (int p = 0; p < 3; ++p) {
      // The period is widened by two seconds at each side. A start at second 60, for example,
      // would accept rows from 58000 ms on.
      const int64_t from = sifter::testing::kMotionAt[p] * 1000 - 2000;
      const int64_t to = (sifter::testing::kMotionAt[p] + sifter::testing::kMotionSeconds) * 1000 + 2000;
      if (at >= from && at <= to) {
        inside = true;
        ++inPeriod[p];
      }
    }
    EXPECT_TRUE(inside) << "row " << row << " at " << at << " ms";
  }
  for (int p = 0; p < 3; ++p) EXPECT_GT(inPeriod[p], 3) << p;
  // A row as listed: number, date and time, camera.
  const QTreeWidgetItem* last = dialog->list().topLevelItem(rows - 1);
  const recstore::SYSTEMTIME t = RowTime(rows - 1);
  // The number column counts from 1, so the last row shows the row count itself.
  EXPECT_EQ(last->text(0).toInt(), rows);
  EXPECT_EQ(last->text(1).toStdString(),
            QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                              t.wSecond)
                .toStdString());
  EXPECT_EQ(last->text(2), "1");

  // The slider stands on the last hit; the player runs it back to the first.
  auto* slider = Child<QSlider>("slider");
  // One slider position per hit, counted from 0.
  EXPECT_EQ(slider->maximum(), rows - 1);
  EXPECT_EQ(slider->value(), rows - 1);
  auto* rewind = Child<QPushButton>("rewind");
  QTest::mouseClick(rewind, Qt::LeftButton);
  EXPECT_TRUE(rewind->isChecked());
  // The button stays checked while the player runs and releases itself at the first hit; no second
  // click is sent.
  ASSERT_TRUE(PumpUntil([&] { return !rewind->isChecked(); }, 20000));
  EXPECT_EQ(slider->value(), 0);
  EXPECT_EQ(Child<QLabel>("sliderValue")->text(), "0");

  // A row shown: the pane holds the picture of that hit.
  QTest::mouseClick(dialog->list().viewport(), Qt::LeftButton, {},
                    dialog->list().visualItemRect(dialog->list().topLevelItem(2)).center());
  EXPECT_EQ(Ms(dialog->engine().display().header().time), Ms(RowTime(2)));
  EXPECT_EQ(slider->value(), 2);
  EXPECT_TRUE(dialog->grab().save(QString::fromStdString((Artefacts() / "sifter-dialog.png").string())));
}

TEST_F(RecordedDialog, TheShownHitSavedPrintedAndBookmarked) {
  // A span of 3 minutes 15 seconds that crosses midnight, hence the two dates.
  SetRange(QDate(2026, 3, 28), QTime(23, 57), QDate(2026, 3, 29), QTime(0, 0, 15));
  Drag({20, 20}, {80, 60});
  dialog->findChild<QLineEdit*>("sensitivity")->setText("90");
  SearchToEnd();
  ASSERT_GT(dialog->hitCount(), 3);
  QTreeWidget& list = dialog->list();
  // An item view takes its mouse events on the viewport, and visualItemRect gives viewport
  // coordinates, so the two belong together.
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.topLevelItem(3)).center());
  // Drops the search's own "Search Complete", which would upset the exact comparison below.
  messages.clear();

  QTest::mouseClick(Child<QPushButton>("save"), Qt::LeftButton);
  EXPECT_EQ(messages, (std::vector<std::string>{"Motion Sift: Save OK"}));
  std::ifstream still(output_ / "still.jpg", std::ios::binary);
  char magic[2] = {};
  still.read(magic, 2);
  // FF D8 opens every JPEG file. The cast matters where char is signed: there 0xFF would read as
  // -1.
  EXPECT_EQ(uint8_t(magic[0]), 0xFF);
  EXPECT_EQ(uint8_t(magic[1]), 0xD8);

  QTest::mouseClick(Child<QPushButton>("print"), Qt::LeftButton);
  std::ifstream pdf(output_ / "print.pdf", std::ios::binary);
  std::string head(4, '\0');
  pdf.read(head.data(), 4);
  EXPECT_EQ(head, "%PDF");

  // The bookmark goes into the file of the database folder holding the frame.
  std::string folder;
  dvr::bookmarks::tagBOOKMARK expected{};
  // Row 3 is the row clicked above. Its record, read straight from the engine, is what the disk
  // and positions of the bookmark are compared with.
  ASSERT_TRUE(dialog->engine().ReadRecord(dialog->RowOffset(3), folder, expected));
  const fs::path file = dvr::bookmarks::BookmarkPath(win::ToNativePath(folder));
  const fs::path kept = output_ / "bookmark.kept";
  const bool existed = fs::exists(file);
  // The copy lies in output_, which TearDown deletes, so it must be put back before the test ends.
  if (existed) fs::copy_file(file, kept);
  messages.clear();
  QTest::mouseClick(Child<QPushButton>("bookmark"), Qt::LeftButton);
  // The second box follows because the presenter answers the question with Yes. The texts are
  // compared letter by letter, spelling included.
  EXPECT_EQ(messages, (std::vector<std::string>{"Motion Sift: Do you want to add seleted item to bookmark list",
                                                "Motion Sift: bookmark is added"}));
  dvr::bookmarks::CBookmarkFile written;
  // Loaded anew from disk, so the check covers what was really written. The new bookmark is
  // expected as the last record.
  ASSERT_TRUE(written.Load(win::ToNativePath(folder)));
  ASSERT_FALSE(written.records().empty());
  const dvr::bookmarks::tagBOOKMARK& added = written.records().back();
  EXPECT_EQ(Ms(added.time), Ms(RowTime(3)));
  // Bookmarks count cameras from 0, while the list shows the same camera as "1".
  EXPECT_EQ(added.camera, 0);
  EXPECT_EQ(added.disk, expected.disk);
  EXPECT_EQ(added.position1, expected.position1);
  EXPECT_EQ(added.position2, expected.position2);
  // The shared recording keeps its bookmarks as they were.
  fs::remove(file);
  // copy_file fails on an existing target, so the removal has to come first. Where no file existed
  // before, the removal alone restores the folder.
  if (existed) fs::copy_file(kept, file);
}

TEST_F(RecordedDialog, ADoubleClickOpensThePlayerWhoseExportLeavesAPackage) {
  SetRange(QDate(2026, 3, 28), QTime(23, 57), QDate(2026, 3, 29), QTime(0, 0, 15));
  Drag({20, 20}, {80, 60});
  dialog->findChild<QLineEdit*>("sensitivity")->setText("90");
  SearchToEnd();
  ASSERT_GT(dialog->hitCount(), 2);

  const fs::path folder = output_ / "export";
  fs::create_directories(folder);
  const recstore::SYSTEMTIME chosen = RowTime(1);
  bool opened = false;
  // Runs while the player is open, inside the double click below, so the locals it captures by
  // reference are still alive. It uses EXPECT only: a failed ASSERT would return early and skip
  // the accept() that closes the player.
  dialog->SetOnPlayerOpen([&](CExportPlayerDlg& player) {
    opened = player.opened();
    EXPECT_EQ(Ms(dialog->engine().player().header().time), Ms(chosen));
    EXPECT_FALSE(player.picture().isNull());
    // One frame on and back.
    const int64_t shown = Ms(dialog->engine().player().header().time);
    QTest::mouseClick(&player.stepForward(), Qt::LeftButton);
    EXPECT_GT(Ms(dialog->engine().player().header().time), shown);
    QTest::mouseClick(&player.stepBack(), Qt::LeftButton);
    EXPECT_EQ(Ms(dialog->engine().player().header().time), shown);
    // ">>" while "<<" plays: the backward play ends first, one thread plays on.
    QTest::mouseClick(&player.playBack(), Qt::LeftButton);
    EXPECT_TRUE(player.playing());
    // qWait keeps the event loop running, so the play goes on meanwhile.
    QTest::qWait(300);
    QTest::mouseClick(&player.playForward(), Qt::LeftButton);
    EXPECT_FALSE(player.playBack().isChecked());
    EXPECT_TRUE(player.playForward().isChecked());
    EXPECT_TRUE(player.playing());
    QTest::qWait(300);
    // A second click on the checked button stops the play.
    QTest::mouseClick(&player.playForward(), Qt::LeftButton);
    EXPECT_FALSE(player.playing());

    player.folder().setText(QString::fromStdString(folder.string()));
    QTest::mouseClick(&player.startAvi(), Qt::LeftButton);
    EXPECT_TRUE(player.exporting());
    EXPECT_EQ(player.startAvi().text(), "Stop Avi");
    EXPECT_FALSE(player.stepForward().isEnabled());
    QTest::qWait(3000);
    EXPECT_TRUE(player.grab().save(QString::fromStdString((Artefacts() / "sifter-player.png").string())));
    // The same button now acts as stop. Play has to be over and the step buttons usable again as
    // soon as the click returns.
    QTest::mouseClick(&player.startAvi(), Qt::LeftButton);
    EXPECT_FALSE(player.playing());
    EXPECT_EQ(player.startAvi().text(), "Start Avi");
    EXPECT_TRUE(player.stepForward().isEnabled());
    player.accept();
  });
  QTreeWidget& list = dialog->list();
  const QPoint row = list.visualItemRect(list.topLevelItem(1)).center();
  QTest::mousePress(list.viewport(), Qt::LeftButton, {}, row);  // a double click's first press
  QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, row);
  ASSERT_TRUE(opened) << ::testing::PrintToString(messages);

  std::vector<fs::path> packages, videos;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() == ".EXE") packages.push_back(entry.path());
    if (entry.path().extension() == ".mp4") videos.push_back(entry.path());
  }
  // Fatal, since packages[0] is read next.
  ASSERT_EQ(packages.size(), 1u);
  // No loose video may remain beside the package; the listing below shows it packed inside.
  EXPECT_TRUE(videos.empty());
  EXPECT_TRUE(packages[0].filename().string().starts_with("CAM1_"));
  const recording_run::ProgramOutput listed =
      recording_run::RunProgram(TestBin() / "dvrpack", {"list", packages[0].string()});
  EXPECT_EQ(listed.status, 0) << listed.output;
  EXPECT_NE(listed.output.find("MovieShow.exe"), std::string::npos) << listed.output;
  EXPECT_NE(listed.output.find(".mp4"), std::string::npos) << listed.output;
  // The folder is kept for the next opening.
  EXPECT_EQ(ConfiguredExportFolder(), folder.string());
}

TEST_F(RecordedDialog, AnExportPlayedToTheRangeEndIsPackedByItself) {
  SetRange(QDate(2026, 3, 28), QTime(23, 57), QDate(2026, 3, 29), QTime(0, 0, 15));
  Drag({20, 20}, {80, 60});
  dialog->findChild<QLineEdit*>("sensitivity")->setText("90");
  SearchToEnd();
  ASSERT_GT(dialog->hitCount(), 2);
  const fs::path folder = output_ / "to the end";
  fs::create_directories(folder);
  bool ended = false;
  dialog->SetOnPlayerOpen([&](CExportPlayerDlg& player) {
    player.speedSlider().setValue(10);  // 1 ms a frame
    EXPECT_EQ(player.speed(), 10);
    player.folder().setText(QString::fromStdString(folder.string()));
    QTest::mouseClick(&player.startAvi(), Qt::LeftButton);
    // Nobody presses stop here: the button must release itself when the play reaches the end of
    // the range. The result is carried out in ended, so a player that never opened fails too.
    ended = QTest::qWaitFor([&] { return !player.startAvi().isChecked(); }, 30000);
    EXPECT_FALSE(player.playing());
    EXPECT_EQ(player.startAvi().text(), "Start Avi");
    EXPECT_TRUE(player.stepBack().isEnabled());
    player.accept();
  });
  // Starts from the last hit, so only the rest of the range after it is played.
  dialog->OpenPlayer(dialog->hitCount() - 1);
  ASSERT_TRUE(ended);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().extension().string());
  // Compares the whole folder: a second package or a leftover video would add a name and fail.
  EXPECT_EQ(names, std::vector<std::string>{".EXE"});
}

}  // namespace
}  // namespace sifter::app
