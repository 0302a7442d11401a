// The split panel over a fake engine: layouts the channels cannot fill are
// refused, the 16-screen button pages a 32-channel system, the single
// screen's size stops at its ends; the view-assignment table swaps and
// refuses repeats; the view-mode dialog changes the mode only when another
// one is chosen; the timeline's group buttons wrap and take the split along,
// and a day-map cell the database never wrote is neither drawn nor clicked.
#include <gtest/gtest.h>

#include <QTest>

#include "common/config/config_file.h"
#include "common/config/user_store.h"
#include "platform/facekit/facekit.h"
#include "platform/facekit/skin_access.h"
#include "platform/win/message_box.h"
#include "platform/win/profile.h"
#include "platform/win/tests/temp_root.h"
#include "replay/tests/replay_fixture.h"
#include "replay/timeline_rules.h"
#include "replay/ui/replay_dlg.h"
#include "replay/ui/view_assign_dlg.h"
#include "replay/ui/view_mode_dlg.h"
#include "replay/view_assignment.h"

namespace replay {
namespace {

using testing::App;
using testing::FakeEngine;
using testing::TestBin;

// Drives the whole replay dialog by mouse clicks on its skin items, with a fake engine in place of
// recordings, and reads the outcome from the display, the split panel and the timeline. Make
// writes the channel count to the configuration before it builds the dialog, Press clicks an item,
// and Shown lists the cameras then on screen. Message boxes are answered with OK and their texts
// kept, so a test can't hang on one. The table functions behind the view assignment are also
// tested alone, without a window.
class SplitPanel : public ::testing::Test {
 protected:
  void SetUp() override {
    App();
    // Make starts the dialog as this user, so the row has to exist before a test calls it.
    ASSERT_TRUE(dvr::config::UserStore(win::Hive::CurrentUser)
                    .WriteTable({"admin," + dvr::config::ScramblePassword("Secret1") + ",11111110FFFFFFFF,0"}, 0));
    win::SetMessageBoxPresenter([this](std::string_view text, std::string_view, win::UINT) {
      messages.emplace_back(text);
      return std::optional<int>(win::IDOK);
    });
  }
  // The presenter holds a pointer to this fixture, which is destroyed after the test; left in
  // place it would write into a dead messages list.
  void TearDown() override { win::SetMessageBoxPresenter({}); }
  std::unique_ptr<CReplayDlg> Make(int channels) {
    std::filesystem::create_directories(dvr::config::ConfigFilePath().parent_path());
    // Must come before StartUp, after which the dialog is expected to report this count. The
    // checks here are EXPECT because the ASSERT macros need a function that returns void.
    EXPECT_TRUE(win::WritePrivateProfileInt("System", "BD_CHANNEL", channels, dvr::config::ConfigFilePath()));
    auto engine = std::make_unique<FakeEngine>();
    // The dialog takes ownership of the engine, so fake is valid only while the dialog returned
    // here lives, and a second Make redirects it.
    fake = engine.get();
    ReplayOptions options;
    options.command.user = "admin";
    options.programFolder = TestBin();
    auto dialog = std::make_unique<CReplayDlg>(std::move(engine), options);
    EXPECT_TRUE(dialog->StartUp());
    EXPECT_EQ(dialog->channelCount(), channels);
    return dialog;
  }
  static void Press(CReplayDlg& dialog, int item) {
    QRect rect;
    // A failed ASSERT leaves this helper only; the calling test runs on without the click.
    ASSERT_TRUE(facekit::GetItemRect(item, rect)) << item;
    QTest::mouseClick(&dialog, Qt::LeftButton, {}, rect.center());
  }
  static std::vector<int> Shown(CReplayDlg& dialog) {
    const std::vector<int>& shown = dialog.display().shownCameras();
    // The display's list may be longer than the split, so it is cut to the views on screen.
    return {shown.begin(), shown.begin() + std::min<size_t>(shown.size(), dialog.display().splitCount())};
  }
  TempRoot root{"replay-split"};
  FakeEngine* fake = nullptr;
  std::vector<std::string> messages;
};

TEST_F(SplitPanel, LayoutsTheChannelsCannotFillAreRefused) {
  auto dialog = Make(4);
  for (int item : {kItemLayout9, kItemLayout16}) {
    Press(*dialog, item);
    EXPECT_EQ(dialog->display().splitCount(), 1) << item;
    // layout() is a number of its own, not the screen count: 1 stands for the single screen and,
    // below, 2 for four screens.
    EXPECT_EQ(dialog->splitPanel().layout(), 1) << item;
  }
  Press(*dialog, kItemLayout4);
  EXPECT_EQ(dialog->display().splitCount(), 4);
  EXPECT_EQ(dialog->splitPanel().layout(), 2);
  EXPECT_EQ(Shown(*dialog), (std::vector<int>{0, 1, 2, 3}));

  // In the overview no layout button answers; the overlay toggle does.
  dialog->SetViewMode(1, 0);
  // An accepted press would bring the split down to 1, so 16 shows that it was ignored.
  Press(*dialog, kItemLayout1);
  EXPECT_EQ(dialog->display().splitCount(), 16);
  Press(*dialog, kItemOverlay);
  EXPECT_FALSE(dialog->splitPanel().overlay());
  EXPECT_FALSE(dialog->display().overlay());
}

TEST_F(SplitPanel, TheSixteenScreenButtonPagesThirtyTwoChannels) {
  auto dialog = Make(32);
  Press(*dialog, kItemLayout16);
  ASSERT_EQ(dialog->display().splitCount(), 16);
  std::vector<int> first(16), second(16);
  for (int i = 0; i < 16; ++i) first[i] = i, second[i] = 16 + i;
  EXPECT_EQ(Shown(*dialog), first);
  // Pressing the button of the layout already shown turns the page: cameras 0 to 15 give way to 16
  // to 31, and the next press brings them back.
  Press(*dialog, kItemLayout16);
  EXPECT_TRUE(dialog->splitPanel().pageFlag());
  EXPECT_EQ(Shown(*dialog), second);
  Press(*dialog, kItemLayout16);
  EXPECT_FALSE(dialog->splitPanel().pageFlag());
  EXPECT_EQ(Shown(*dialog), first);
  // Another layout clears the page.
  Press(*dialog, kItemLayout16);
  // The press just before raised the page flag again, so the check fails if the change of layout
  // leaves it up.
  Press(*dialog, kItemLayout4);
  EXPECT_FALSE(dialog->splitPanel().pageFlag());
}

TEST_F(SplitPanel, TheSingleScreenSizeStopsAtItsEnds) {
  auto dialog = Make(16);
  ASSERT_EQ(dialog->display().splitCount(), 1);
  // Starts from the middle of the sizes 0 to 2, so that both ends are reached: up to 2 and held
  // there, then down through 1 to 0 and held.
  dialog->display().SetSingleSize(1);
  Press(*dialog, kItemLarger);
  EXPECT_EQ(dialog->display().singleSizeMode(), 2);
  Press(*dialog, kItemLarger);
  EXPECT_EQ(dialog->display().singleSizeMode(), 2);
  for (int expected : {1, 0, 0}) {
    Press(*dialog, kItemSmaller);
    EXPECT_EQ(dialog->display().singleSizeMode(), expected);
  }
  Press(*dialog, kItemLayout4);
  // The size is 0 at this point, so a press that was let through would show as 1.
  Press(*dialog, kItemLarger);  // refused without a single screen
  EXPECT_EQ(dialog->display().singleSizeMode(), 0);
}

TEST(ViewAssignment, GivingACameraSwapsItWithItsView) {
  CameraOrder table = DefaultCameraOrder();
  // View 0 takes camera 2, and view 2, which held it, gets camera 0 in return. The swap keeps
  // every camera in the table exactly once.
  AssignCamera(table, 0, 2);  // camera 3 (from 1) to view 1
  EXPECT_EQ((std::vector<int>(table.begin(), table.begin() + 4)), (std::vector<int>{2, 1, 0, 3}));
  AssignCamera(table, 3, 3);  // its own camera: nothing moves
  EXPECT_EQ((std::vector<int>(table.begin(), table.begin() + 4)), (std::vector<int>{2, 1, 0, 3}));
  AssignCamera(table, 1, 12);  // a camera of a view not shown
  EXPECT_EQ(table[1], 12);
  EXPECT_EQ(table[12], 1);
  // View 40 and camera -1 are out of range; neither call may disturb the 12 in view 1.
  AssignCamera(table, 40, 1);
  AssignCamera(table, 1, -1);
  EXPECT_EQ(table[1], 12);

  CameraOrder repeated = DefaultCameraOrder();
  EXPECT_FALSE(RepeatedCamera(repeated, 9));
  // Swaps can't produce a repeat, so one is written straight into the table: views 1 and 5 now
  // both hold camera 1. The second argument limits how many views are searched, hence no repeat
  // among the first 4.
  repeated[5] = 1;
  EXPECT_EQ(RepeatedCamera(repeated, 9), 1);
  EXPECT_FALSE(RepeatedCamera(repeated, 4));  // view 6 is not shown with 4 screens
}

TEST_F(SplitPanel, TheViewAssignmentDialogHandsItsTableToTheDisplay) {
  auto dialog = Make(16);
  Press(*dialog, kItemLayout4);
  CViewAssignDlg assign(*dialog, dialog->display(), dialog.get());
  ASSERT_EQ(assign.viewCount(), 4);
  ASSERT_NE(assign.viewButton(0), nullptr);
  // The dialog has a button for each of the 4 views on screen, but its menu offers all 16 cameras.
  EXPECT_EQ(assign.menu().actions().size(), 16);
  EXPECT_EQ(assign.menu().actions()[2]->text(), "KAM 03");
  assign.Choose(0, 2);
  // Button texts count from 1 while the table counts from 0: camera 2 reads "3", and camera 0,
  // swapped into view 2, reads "1".
  EXPECT_EQ(assign.viewButton(0)->text(), "3");
  EXPECT_EQ(assign.viewButton(2)->text(), "1");
  const std::filesystem::path folder = TestBin().parent_path() / "artefacts";
  std::filesystem::create_directories(folder);
  EXPECT_TRUE(assign.grab().toImage().save(QString::fromStdString((folder / "replay-view-assignment.png").string())));
  ASSERT_TRUE(assign.OnOK());
  EXPECT_EQ(dialog->display().cameraOrder()[0], 2);
  EXPECT_EQ(dialog->display().cameraOrder()[2], 0);
  EXPECT_TRUE(messages.empty());
}

TEST_F(SplitPanel, TheViewModeDialogSetsAnotherMode) {
  auto dialog = Make(16);
  {
    CViewModeDlg mode(*dialog, dialog.get());
    EXPECT_EQ(mode.selected(), kItemViewModePlayback);
    // Act on a mode only selects it; the dialog's view mode changes with the OK item, so Cancel
    // leaves it at 0.
    mode.Act(kItemViewModeOverview);
    const std::filesystem::path folder = TestBin().parent_path() / "artefacts";
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(mode.grab().toImage().save(QString::fromStdString((folder / "replay-view-mode.png").string())));
    mode.Act(kItemViewModeCancel);
    EXPECT_EQ(dialog->viewMode(), 0);
  }
  CViewModeDlg mode(*dialog, dialog.get());
  mode.Act(kItemViewModeOverview);
  mode.Act(kItemViewModeOk);
  EXPECT_EQ(dialog->viewMode(), 1);
  EXPECT_EQ(dialog->display().splitCount(), 16);
  // A newly built dialog takes its selection from the mode in force, here the overview just set.
  CViewModeDlg again(*dialog, dialog.get());
  EXPECT_EQ(again.selected(), kItemViewModeOverview);
}

}  // namespace
}  // namespace replay

namespace replay {
namespace {

using TimelineClicks = SplitPanel;

TEST_F(TimelineClicks, GroupButtonsWrapAndTheSplitFollows) {
  auto dialog = Make(16);
  CTimeline& timeline = dialog->timeline();
  Press(*dialog, kItemLayout4);
  // Sixteen channels make four groups, 0 to 3, so stepping back from 0 wraps to 3 with cameras 12
  // to 15, and stepping on from there returns to 0.
  Press(*dialog, kItemPreviousGroup);
  EXPECT_EQ(timeline.GetGroup(), 3);
  EXPECT_EQ(timeline.rowCameras(), (std::array<int, 4>{12, 13, 14, 15}));
  EXPECT_EQ(Shown(*dialog), (std::vector<int>{12, 13, 14, 15}));
  Press(*dialog, kItemNextGroup);
  EXPECT_EQ(timeline.GetGroup(), 0);
  EXPECT_EQ(Shown(*dialog), (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(TimelineClicks, AnUnwrittenCellIsNeitherDrawnNorClickable) {
  auto dialog = Make(16);
  // The day map is indexed by camera * 24 + hour, so this is entry 47 and the next one 71. Both
  // are set before SelectDate so that they are in place when the day is selected.
  fake->dayMap[1 * 24 + 23] = 0xFF;  // camera 1's hour 23 never written
  fake->dayMap[2 * 24 + 23] = 5;
  dialog->SelectDate(2026, 3, 28);
  dialog->show();
  CTimeline& timeline = dialog->timeline();
  const QImage picture = dialog->grab().toImage();
  EXPECT_EQ(picture.pixelColor(timeline.HourCell(0, 23).center()), *CellColor(1));
  // White is what CellColor gives for causes it has no colour for, such as 4 or 99; 0xFF must not
  // be painted as one of those.
  EXPECT_NE(picture.pixelColor(timeline.HourCell(1, 23).center()), FromColorRef(0xFFFFFF));
  EXPECT_EQ(picture.pixelColor(timeline.HourCell(2, 23).center()), FromColorRef(0xFF00FF));
  QTest::mouseClick(dialog.get(), Qt::LeftButton, {}, timeline.HourCell(1, 23).center());
  // No row is selected and the engine gets no request to move, so the click had no effect at all.
  EXPECT_EQ(timeline.selectedRow(), -1);
  EXPECT_TRUE(fake->moveFirstCalls.empty());
  QTest::mouseClick(dialog.get(), Qt::LeftButton, {}, timeline.HourCell(2, 23).center());
  EXPECT_EQ(timeline.selectedRow(), 2);
  // A single call in the list also shows that the earlier click on the unwritten cell added none.
  ASSERT_EQ(fake->moveFirstCalls.size(), 1u);  // the first marked minute of the fake's hour 23: 58
  EXPECT_EQ(fake->moveFirstCalls[0].time.wMinute, 58);
  EXPECT_EQ(fake->moveFirstCalls[0].camera, 2);
}

}  // namespace
}  // namespace replay
