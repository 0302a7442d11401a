// The dialog's rules on a system folder without recordings: the values
// typed into the Motion panel, the range, the frame dump at start, the
// export right, the keys and the close rule; and the parts it is built
// from (the pane's rubber band, the result list's tips, the player's steps,
// the skin texts, the export folder setting).
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QTest>
#include <fstream>

#include "common/shell/tests/qt_test_app.h"
#include "platform/win/message_box.h"
#include "platform/win/paths.h"
#include "platform/win/profile.h"
#include "sifter/app/cell_tip_list.h"
#include "sifter/app/export_player_dlg.h"
#include "sifter/app/frame_dump.h"
#include "sifter/app/picture_pane.h"
#include "sifter/app/search_rules.h"
#include "sifter/app/sifter_dlg.h"
#include "sifter/app/skin_strings.h"

namespace sifter::app {
namespace {

namespace fs = std::filesystem;
using shell::testing::App;
using shell::testing::PumpUntil;

// Gives each test an empty system folder through DVR_ROOT and collects the text of message boxes
// in messages, so a test can compare exactly what the user would have been told.
class EmptyRoot : public ::testing::Test {
 protected:
  void SetUp() override {
    // Qt needs its application object before a widget is built, so this comes first.
    App();
    // The process id keeps test programs running side by side apart; tests within one process
    // share the name, hence the removal before use.
    root_ = fs::path(::testing::TempDir()) / ("sifter-rules-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "temp");
    ::setenv("DVR_ROOT", root_.c_str(), 1);
    // Paths cached under an earlier root have to be forgotten once the variable has changed, and
    // again in TearDown.
    win::ResetPathCache();
    // Answers OK at once, so a message box does not hold up the test waiting for a click.
    win::SetMessageBoxPresenter([this](std::string_view text, std::string_view, win::UINT) {
      messages.emplace_back(text);
      return std::optional<int>(win::IDOK);
    });
  }
  void TearDown() override {
    // The presenter captures this fixture and must be gone before the fixture is.
    win::SetMessageBoxPresenter({});
    ::unsetenv("DVR_ROOT");
    win::ResetPathCache();
    fs::remove_all(root_);
  }
  // Builds a dialog limited to camera 4 (mask 0x10), with the clock held at noon on 28 March 2026
  // so that range checks do not depend on the day the test runs.
  std::unique_ptr<CSifterDlg> Dialog(const std::string& date = "20260328", bool exportRight = true) {
    SifterDlgSettings settings;
    settings.command.cameraMask = 0x10;
    settings.command.startCamera = 4;
    settings.command.date = date;
    settings.command.exportRight = exportRight;
    settings.clock = [] { return win::MakeSystemTime(2026, 3, 28, 12, 0, 0); };
    auto dialog = std::make_unique<CSifterDlg>(settings);
    // Drops messages raised while the dialog was built and those of an earlier dialog, so a test
    // sees only what its own steps cause.
    messages.clear();
    return dialog;
  }
  // The number of data bytes is given apart from the header, so a case can write a file that
  // disagrees with its own dataLength.
  void WriteDump(const tagSEARCH_FRAME_HEADER& header, size_t dataBytes) {
    std::ofstream out(FrameDumpPath(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(&header), sizeof header);
    const std::vector<char> data(dataBytes, '\x40');
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
  }
  // A consistent header at three bytes a pixel: 32 x 24 gives a dataLength of 2304. Cases that
  // need a bad header change one field of it.
  static tagSEARCH_FRAME_HEADER Picture(int width, int height) {
    tagSEARCH_FRAME_HEADER h{};
    h.time = win::MakeSystemTime(2026, 3, 28, 14, 30, 0);
    h.camera = 4;
    h.codec = 'N';
    h.dataLength = static_cast<uint32_t>(width * height * 3);
    h.width = static_cast<uint16_t>(width);
    h.height = static_cast<uint32_t>(height);
    h.keyFlag = h.listFlag = 1;
    return h;
  }
  fs::path root_;
  std::vector<std::string> messages;
};

TEST_F(EmptyRoot, MotionValuesAndTheRangeDecideWhetherASearchStarts) {
  struct Case {
    const char* sensitivity;
    const char* rate;
    QDate from;
    bool starts;
    std::vector<std::string> messages;
  } cases[] = {
      {"101", "80", QDate(2026, 3, 28), false, {"The range of the rate is invalid!"}},
      {"-1", "80", QDate(2026, 3, 28), false, {"The range of the rate is invalid!"}},
      {"abc", "80", QDate(2026, 3, 28), true, {}},   // reads as 0
      {"100", "101", QDate(2026, 3, 28), true, {}},  // the rate is not checked
      {"80", "80", QDate(2026, 3, 29), false, {"It is out of the range"}},  // starts after now
  };
  for (const Case& c : cases) {
    std::unique_ptr<CSifterDlg> dialog = Dialog();
    dialog->findChild<QLineEdit*>("sensitivity")->setText(c.sensitivity);
    dialog->findChild<QLineEdit*>("rate")->setText(c.rate);
    dialog->findChild<QDateEdit*>("fromDate")->setDate(c.from);
    // Ending on the 29th keeps the last case's start before its end, so only the clock, at noon on
    // the 28th, puts it out of range.
    dialog->findChild<QDateEdit*>("toDate")->setDate(QDate(2026, 3, 29));
    EXPECT_EQ(dialog->StartSearch(), c.starts) << c.sensitivity << " " << c.rate;
    // Compared before events are pumped again, so the completion message is not among these yet.
    EXPECT_EQ(messages, c.messages) << c.sensitivity << " " << c.rate;
    if (c.starts) {
      // Nothing recorded: the search ends by itself; no close while it ran.
      ASSERT_TRUE(PumpUntil([&] { return !dialog->searching(); }, 10000));
      // The list was empty after the start, so this is the only message of the whole search.
      EXPECT_EQ(messages, (std::vector<std::string>{"Search Complete"}));
    }
  }
}

TEST_F(EmptyRoot, TheRangeAndCameraThePanelStartsWith) {
  // Without a time: that day from midnight to the end of its first hour.
  std::unique_ptr<CSifterDlg> dialog = Dialog("20050317");
  win::SYSTEMTIME start{}, end{};
  dialog->motionPanel().GetRange(start, end);
  EXPECT_EQ(win::FormatTimeStamp14(start), "20050317000000");
  EXPECT_EQ(win::FormatTimeStamp14(end), "20050317005959");
  EXPECT_EQ(end.wMilliseconds, 999);
  EXPECT_FALSE(dialog->pane().pictureShown());
  const auto* camera = dialog->findChild<QComboBox*>("camera");
  ASSERT_EQ(camera->count(), 1);  // mask 0x10: CAM 5 only
  EXPECT_EQ(camera->itemText(0), "CAM 5");
  // Labels count from 1 and camera numbers from 0, so the entry CAM 5 stands for camera 4.
  EXPECT_EQ(dialog->motionPanel().GetCamera(), 4);

  // With a time: the hour of it, and the frame dump in the pane.
  WriteDump(Picture(32, 24), 32 * 24 * 3);
  // The dump has to be on disk before this line, because the dialog loads it into the pane while
  // it is being built.
  dialog = Dialog("20260328143000");
  dialog->motionPanel().GetRange(start, end);
  EXPECT_EQ(win::FormatTimeStamp14(start), "20260328143000");
  // The range runs to the end of the hour it starts in, 14:30:00 to 14:59:59, and not for a full
  // hour.
  EXPECT_EQ(win::FormatTimeStamp14(end), "20260328145959");
  EXPECT_TRUE(dialog->pane().pictureShown());
  EXPECT_EQ(dialog->currentTab(), kTabMotion);
}

TEST_F(EmptyRoot, AFrameDumpThatDoesNotFitIsRefused) {
  struct Case {
    const char* what;
    tagSEARCH_FRAME_HEADER header;
    size_t bytes;
    bool read;
  } cases[] = {
      {"a whole picture", Picture(32, 24), 32 * 24 * 3, true},
      {"data cut short", Picture(32, 24), 100, false},
      {"a length past the frame buffer", [] {
         auto h = Picture(32, 24);
         // One byte more than the frame buffer holds; the file carries no data at all, as the
         // header alone must be enough to refuse it.
         h.dataLength = static_cast<uint32_t>(kFrameBufferBytes + 1);
         return h;
       }(), 0, false},
      {"a picture larger than its length", [] {
         auto h = Picture(32, 24);
         // The header claims 100 bytes and the file holds 100, so those two agree; what is wrong
         // is that 32 x 24 pixels need 2304.
         h.dataLength = 100;
         return h;
       }(), 100, false},
  };
  for (const Case& c : cases) {
    WriteDump(c.header, c.bytes);
    EXPECT_EQ(ReadFrameDump(FrameDumpPath()).has_value(), c.read) << c.what;
  }
  {
    // The inner block closes the stream, so the bytes are in the file before it is read.
    std::ofstream out(FrameDumpPath(), std::ios::binary | std::ios::trunc);
    out << std::string(63, 'x');
  }
  EXPECT_FALSE(ReadFrameDump(FrameDumpPath())) << "shorter than its header";
  EXPECT_FALSE(ReadFrameDump(root_ / "missing"));
}

// Save and Print would otherwise come on with the other result controls, so the test runs a search
// to its end before looking at them.
TEST_F(EmptyRoot, WithoutTheExportRightSaveAndPrintStayOff) {
  std::unique_ptr<CSifterDlg> dialog = Dialog("20260328", false);
  dialog->findChild<QDateEdit*>("toDate")->setDate(QDate(2026, 3, 28));
  ASSERT_TRUE(dialog->StartSearch());
  ASSERT_TRUE(PumpUntil([&] { return !dialog->searching(); }, 10000));
  EXPECT_FALSE(dialog->findChild<QPushButton*>("save")->isEnabled());
  EXPECT_FALSE(dialog->findChild<QPushButton*>("print")->isEnabled());
  // Shows that the result controls did come back after the search, so the two checks above are not
  // passing merely because everything is off.
  EXPECT_TRUE(dialog->findChild<QPushButton*>("rewind")->isEnabled());
}

TEST_F(EmptyRoot, KeysTheDialogSwallowsAndNoCloseWhileSearching) {
  std::unique_ptr<CSifterDlg> dialog = Dialog();
  dialog->show();
  // Escape closes a plain QDialog through reject(), so staying visible proves the dialog takes the
  // key itself.
  for (const int key : {int(Qt::Key_Escape), int(Qt::Key_F1)}) {
    QTest::keyClick(dialog.get(), static_cast<Qt::Key>(key));
    EXPECT_TRUE(dialog->isVisible()) << key;
  }
  dialog->findChild<QDateEdit*>("toDate")->setDate(QDate(2026, 3, 28));
  ASSERT_TRUE(dialog->StartSearch());
  // Both ways out are tried, the dialog's own reject() and the window's close, before the events
  // that end the search are pumped.
  dialog->reject();
  dialog->close();
  EXPECT_TRUE(dialog->isVisible());  // refused while the search runs
  ASSERT_TRUE(PumpUntil([&] { return !dialog->searching(); }, 10000));
  // The same dialog closes once the search has ended, so the refusal lasts only as long as the
  // search.
  QTest::mouseClick(dialog->findChild<QPushButton*>("close"), Qt::LeftButton);
  EXPECT_FALSE(dialog->isVisible());
}

TEST(PicturePane, OnlyAreasDraggedRightAndDownAreAdded) {
  App();
  struct Case {
    QPoint from, to;
    bool added;
  } cases[] = {
      {{20, 20}, {80, 60}, true},
      {{80, 60}, {20, 20}, false},   // up and left
      {{80, 20}, {20, 60}, false},   // left
      {{20, 60}, {80, 20}, false},   // up
      {{20, 20}, {20, 60}, false},   // no width
      {{1, 1}, {351, 239}, true},    // to the pane's last pixel
  };
  for (const Case& c : cases) {
    CPicturePane pane(QSize(351, 239));  // made even: 352 x 240
    // Odd sizes are rounded up, which makes (351, 239) the last pixel of the pane and a valid end
    // for a drag.
    EXPECT_EQ(pane.size(), QSize(352, 240));
    QTest::mousePress(&pane, Qt::LeftButton, {}, c.from);
    QTest::mouseMove(&pane, c.to);
    QTest::mouseRelease(&pane, Qt::LeftButton, {}, c.to);
    // Has to stop the test on a wrong count, as the area is indexed below.
    ASSERT_EQ(pane.areas().size(), c.added ? 1u : 0u);
    if (c.added) {
      // A QRect made from two points includes both corners: (20, 20) to (80, 60) is 61 x 41
      // pixels.
      EXPECT_EQ(pane.areas()[0], QRect(c.from, c.to));
    }
  }
  // Leaving the pane while dragging ends the drag where the band was.
  CPicturePane pane(QSize(352, 240));
  QTest::mousePress(&pane, Qt::LeftButton, {}, {10, 10});
  QTest::mouseMove(&pane, {50, 40});
  // x = 400 lies outside the 352 wide pane, so the band stays at (50, 40), its last place inside,
  // and the later release adds no second area.
  QTest::mouseMove(&pane, {400, 60});
  QTest::mouseRelease(&pane, Qt::LeftButton, {}, {400, 60});
  ASSERT_EQ(pane.areas().size(), 1u);
  EXPECT_EQ(pane.areas()[0], QRect(QPoint(10, 10), QPoint(50, 40)));
  // No drawing while it is not allowed.
  pane.ClearAreas();
  // Drawing is switched off after the areas are cleared, so an area found below could only come
  // from the new press and release.
  pane.SetDrawingAllowed(false);
  QTest::mousePress(&pane, Qt::LeftButton, {}, {10, 10});
  QTest::mouseRelease(&pane, Qt::LeftButton, {}, {50, 40});
  EXPECT_TRUE(pane.areas().empty());
}

TEST(CellTipList, EachCellItsOwnTipUntilTheRowsGo) {
  App();
  CCellTipListCtrl list;
  list.setColumnCount(4);
  // The list takes ownership of the items it is given, so they are not deleted here.
  for (int row = 0; row < 3; ++row) list.addTopLevelItem(new QTreeWidgetItem(QStringList{"1", "t", "1", "x"}));
  list.SetCellTip(1, 3, "SALE 12.50");
  list.SetCellTip(2, 0, "other");
  list.resize(600, 200);
  // Cell rectangles depend on the layout, so the list is sized and shown before visualRect is
  // asked for one.
  list.show();
  EXPECT_EQ(list.GetCellTip(1, 3), "SALE 12.50");
  EXPECT_EQ(list.GetCellTip(1, 2), "");
  EXPECT_EQ(list.GetCellTip(0, 3), "");
  const QRect cell = list.visualRect(list.model()->index(1, 3));
  EXPECT_EQ(list.TipAt(cell.center()), "SALE 12.50");
  // The neighbour in the same row has no tip, which shows that the lookup goes by column as well
  // as by row.
  EXPECT_EQ(list.TipAt(list.visualRect(list.model()->index(1, 1)).center()), "");
  // Tips are kept by row and column; if they outlived the rows, the next search's row 1 would show
  // an old text.
  list.DeleteAllItems();
  EXPECT_EQ(list.GetCellTip(1, 3), "");
}

// A step is skip + 1 rows, held within 0 and hits - 1, and ended tells that an end was reached.
// From 22 with skip 10 the target 33 is held at 29; from 7 backward, -4 becomes 0. Landing exactly
// on the last row, 28 to 29, counts as ended too.
TEST(ResultPlayer, StepsOfSkipPlusOneRowsHeldAtTheEnds) {
  struct Case {
    int position, hits, skip;
    bool forward;
    int next;
    bool ended;
  } cases[] = {
      {0, 30, 10, true, 11, false},  // skip 10 moves 11 rows
      {11, 30, 10, true, 22, false},
      {22, 30, 10, true, 29, true},
      {0, 30, 0, true, 1, false},
      {28, 30, 0, true, 29, true},
      {29, 30, 10, false, 18, false},
      {7, 30, 10, false, 0, true},
      {1, 30, 0, false, 0, true},
      {0, 1, 0, true, 0, true},
  };
  for (const Case& c : cases) {
    bool ended = false;
    // A single hit is first and last row at once, so its first step stays at 0 and already ends
    // the play.
    EXPECT_EQ(PlayStep(c.position, c.hits, c.skip, c.forward, &ended), c.next) << c.position << " " << c.skip;
    EXPECT_EQ(ended, c.ended) << c.position << " " << c.skip;
  }
}

TEST(SkinTexts, TheFileFirstThenTheDefault) {
  const fs::path file = fs::path(::testing::TempDir()) / "MotionSift.ini";
  {
    std::ofstream out(file);
    // Number 5 has a text of its own, 6 is present but empty, and 53 is absent: the three ways a
    // lookup can go.
    out << "[STRINGS]\n5=Szukaj\n6=\n";
  }
  const CSkinStrings texts(file);
  EXPECT_EQ(texts.Get(kTextSearch), "Szukaj");
  EXPECT_EQ(texts.Get(kTextStop), "Stop");  // empty in the file
  EXPECT_EQ(texts.Get(kTextRateInvalid), "The range of the rate is invalid!");
  // A file that does not exist acts like one without entries.
  EXPECT_EQ(CSkinStrings(file.parent_path() / "none.ini").Get(kTextSaveOk), "Save OK");
  fs::remove(file);
}

TEST_F(EmptyRoot, TheExportFolderSettingAndThePlayerLayout) {
  EXPECT_EQ(ConfiguredExportFolder(), "c:\\");
  for (const auto& [stored, shown] : {std::pair<std::string, std::string>{"ab", "C:\\"}, {"d:\\x", "d:\\x"}}) {
    ASSERT_TRUE(win::WritePrivateProfileString("GENERAL", "PATH", stored, ExportSettingsFile()));
    EXPECT_EQ(ConfiguredExportFolder(), shown) << stored;
  }
  // Without a size the player gets its opening layout, a 320 x 240 picture with the step buttons
  // below it and the AVI row below those.
  const PlayerLayout opened = LayOutPlayer({}, false);
  EXPECT_EQ(opened.picture, QRect(14, 14, 320, 240));
  EXPECT_LT(opened.picture.bottom(), opened.stepBack.top());
  EXPECT_LT(opened.stepBack.bottom(), opened.startAvi.top());
  const PlayerLayout sized = LayOutPlayer({600, 500}, true);
  // A given size stretches the picture: 600 wide leaves 572, and the height also gives up two rows
  // of buttons.
  EXPECT_EQ(sized.picture.size(), QSize(600 - 28, 500 - 42 - 2 * kPlayerButtonHeight));
  // The right-hand controls follow the picture's edge, so they move with the window's width.
  EXPECT_EQ(sized.browse.right(), sized.picture.right());
  EXPECT_EQ(sized.speedValue.right(), sized.picture.right());
}

}  // namespace
}  // namespace sifter::app
