/*
 * Drives the overlay window against a board library and reads the result back from three places:
 * the board's own state, the window's geometry, mask and pixels, and the calls that reach the fake
 * host. The layout supplies the cells and offset from a position file in a temporary folder, the
 * overlay turns a split and page into the board's division and start, and mouse events sent to the
 * window come back as selections, toggles and moves. Create has to succeed before the other calls
 * have any effect.
 */
#include "recorder/channel/overlay_video_wnd.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMouseEvent>

#include <vector>

#include "common/shell/tests/qt_test_app.h"
#include "platform/boards/board_library.h"
#include "platform/win/profile.h"
#include "platform/win/tests/temp_root.h"
#include "recorder/channel/position_file.h"
#include "recorder/channel/tests/channel_fakes.h"

namespace channel {
namespace {

using namespace channel::testing;

class OverlayVideoWndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Written before layout_.Init, which reads the offsets and rectangles from this folder.
    ASSERT_TRUE(WriteDefaultPositionFile(root_.path() / "Position_QBNTSC.ini",
                                         Rect{0, 0, 704, 480}, Rect{0, 0, 1024, 768},
                                         Rect{0, 0, 1280, 1024}));
    layout_.Init(1, 0, 16, root_.path());
    ASSERT_TRUE(layout_.SetLayout(0, 16));
    parent_.resize(704, 480);
  }
  int Create(const std::vector<dvr::config::tagCAMERA_CONFIG>& cameras = {}) {
    return overlay_.Create(&parent_, &host_, 0, &layout_, static_cast<int>(cameras.size()),
                           cameras.empty() ? nullptr : cameras.data());
  }
  // The state of the board's library, read through its own entry.
  tagQB16_BOARD_STATE Board() {
    // Loading the file the overlay has already opened gives the module that is in the process, so
    // this reads the state the overlay's calls have changed. If the library or its entry can't be
    // had, the state stays all zero.
    boards::SharedLibrary library;
    tagQB16_BOARD_STATE state{};
    // decltype takes only the type of the declared function; the address comes from the library at
    // run time.
    decltype(&::QB16_GetBoardState) get = nullptr;
    if (library.Open(overlay_.board().libraryFile()) &&
        boards::Resolve(library, "QB16_GetBoardState", get))
      get(&state);
    return state;
  }
  void Mouse(QEvent::Type type, Qt::MouseButton button, QPoint at) {
    // Once a button is released none is held, so the held buttons are empty for a release.
    // sendEvent runs the window's handler before it returns, so its direct effects can be checked
    // at once.
    QMouseEvent event(type, QPointF(at), overlay_.window()->mapToGlobal(QPointF(at)), button,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : button, Qt::NoModifier);
    QCoreApplication::sendEvent(overlay_.window(), &event);
  }

  QApplication& app_ = shell::testing::App();  // before the widgets
  TempRoot root_;
  CScreenLayout layout_;
  QWidget parent_;
  FakeViewHost host_;
  std::vector<int> shown_;
  // Declared last, so it is destroyed before the parent, host and layout it was given pointers to,
  // and before the list its callback fills.
  COverlayVideoWnd overlay_{{}, [this](int camera) { shown_.push_back(camera); }};
};

TEST_F(OverlayVideoWndTest, SplitAndPageGiveTheBoardItsDivisionAndStart) {
  ASSERT_EQ(Create(), 1);
  EXPECT_EQ(Create(), 1);  // created already
  EXPECT_EQ(overlay_.window()->parentWidget(), &parent_);
  struct Case {
    int split, page, division, start;
  };
  // With 16 channels, split 6 moves on by 4 cameras a page (page 2 starts at 8, page 3 at 12) and
  // split 10 by 8. For the other splits the board gets the page number itself, as in split 4, page
  // 3, start 3.
  const Case cases[] = {{6, 2, 2, 8}, {6, 3, 2, 12}, {4, 3, 1, 3}, {10, 1, 4, 8},
                        {16, 0, 5, 0}, {9, 1, 3, 1}, {1, 7, 0, 7}};
  for (const Case& c : cases) {
    overlay_.SetSplit(c.split, c.page);
    const tagQB16_BOARD_STATE board = Board();
    EXPECT_EQ(board.division, c.division) << c.split << "/" << c.page;
    EXPECT_EQ(board.start, c.start) << c.split << "/" << c.page;
  }
  // The last case left split 1 in force, so its division 0 has to remain.
  overlay_.SetSplit(5, 1);  // not a split of the table: nothing changes
  EXPECT_EQ(Board().division, 0);
  EXPECT_EQ(overlay_.window()->geometry(), QRect(0, 0, 704, 480));
}

// A 32-channel system pages splits 6 and 10 its own way; the board is told
// the first camera of that page, and the page number for the other splits.
TEST_F(OverlayVideoWndTest, ThirtyTwoChannelsGiveTheBoardTheirOwnPagesFirstCameras) {
  layout_.Init(1, 0, 32, root_.path());
  ASSERT_EQ(Create(), 1);
  struct Case {
    int split, page, division, start;
  };
  // Split 6 now moves on by 6, but page 5 starts at 26 and not 30, so that cameras 26 to 31 fill
  // it; page 3 of split 10 starts at 22 for the same reason. Page 6 of split 6 lies past the last
  // page and gives 0.
  const Case cases[] = {{6, 1, 2, 6},   {6, 5, 2, 26},   {10, 1, 4, 10}, {10, 3, 4, 22},
                        {16, 1, 5, 1},  {33, 0, 6, 0},   {4, 7, 1, 7},   {6, 6, 2, 0}};
  for (const Case& c : cases) {
    overlay_.SetSplit(c.split, c.page);
    const tagQB16_BOARD_STATE board = Board();
    EXPECT_EQ(board.division, c.division) << c.split << "/" << c.page;
    EXPECT_EQ(board.start, c.start) << c.split << "/" << c.page;
  }
}

TEST_F(OverlayVideoWndTest, PlaceAddsTheOffsetAndClipsToTheRectangle) {
  ASSERT_EQ(Create(), 1);
  // The layout takes in the new offset only when it is initialised again, and the window only at
  // the next SetSplit, so the order of the calls below matters.
  win::WritePrivateProfileString("SCREEN4", "SMALL_OFFSET", "8, 6",
                                 root_.path() / "Position_QBNTSC.ini");
  layout_.Init(1, 0, 16, root_.path());
  ASSERT_TRUE(layout_.SetLayout(0, 4));
  overlay_.SetSplit(4, 0);
  EXPECT_EQ(overlay_.overlayOffset(), (Offset{8, 6}));
  EXPECT_EQ(overlay_.window()->geometry(), QRect(0, 0, 712, 486));
  EXPECT_EQ(overlay_.window()->mask(), QRegion(0, 0, 704, 480));
  // Left, top, right and bottom: 100 by 60. The window grows by the offset to 108 by 66, and the
  // mask cuts what shows back to 100 by 60.
  const Rect elsewhere{20, 30, 120, 90};
  overlay_.Place(&elsewhere);
  EXPECT_EQ(overlay_.window()->geometry(), QRect(20, 30, 108, 66));
  EXPECT_EQ(overlay_.window()->mask(), QRegion(0, 0, 100, 60));
}

TEST_F(OverlayVideoWndTest, OnlyCamerasWithEveryOverlayColourSetTheBoardsColours) {
  std::vector<dvr::config::tagCAMERA_CONFIG> cameras(3);
  cameras[0].brightOv = 10, cameras[0].contrastOv = 20, cameras[0].saturationOv = 30,
  cameras[0].hueOv = 40;
  cameras[1].brightOv = 50, cameras[1].contrastOv = 60, cameras[1].saturationOv = 70,
  cameras[1].hueOv = 0;  // keeps the board's own values
  ASSERT_EQ(Create(cameras), 1);
  int b = 0, c = 0, s = 0, h = 0;
  ASSERT_EQ(overlay_.GetColor(0, &b, &c, &s, &h), 1);
  EXPECT_EQ((std::vector<int>{b, c, s, h}), (std::vector<int>{10, 20, 30, 40}));
  EXPECT_EQ(Board().saturationV[0], 30);
  ASSERT_EQ(overlay_.GetColor(1, &b, &c, &s, &h), 1);
  EXPECT_EQ((std::vector<int>{b, c, s, h}), (std::vector<int>{0, 0, 0, 0}));
  // One saturation value goes to both the U and the V setting of the board.
  overlay_.SetSaturation(2, 99);
  EXPECT_EQ(Board().saturationU[2], 99);
  EXPECT_EQ(Board().saturationV[2], 99);
}

TEST_F(OverlayVideoWndTest, DoesNothingUntilCreatedAndFailsWithoutTheBoard) {
  // A value GetColor would have to overwrite: 7 afterwards shows that the call left its output
  // alone.
  int b = 7;
  EXPECT_EQ(overlay_.GetColor(0, &b, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(b, 7);
  EXPECT_EQ(overlay_.Start(), 0);
  EXPECT_FALSE(overlay_.CellRect(0));
  overlay_.SetSplit(4, 0);
  overlay_.Invalidate(-1);
  EXPECT_EQ(overlay_.window(), nullptr);

  COverlayVideoWnd missing(root_.path());  // no board library there
  EXPECT_EQ(missing.Create(&parent_, &host_, 0, &layout_, 0, nullptr), 0);
  EXPECT_FALSE(missing.created());
}

TEST_F(OverlayVideoWndTest, TheBoardsPicturesShowWhereTheKeyColourWasPainted) {
  ASSERT_EQ(Create(), 1);
  overlay_.SetSplit(4, 0);
  const QRgb key = qRgb(16, 0, 16);
  EXPECT_EQ(overlay_.window()->grab().toImage().pixel(100, 100), key);
  ASSERT_EQ(overlay_.Start(), 1);
  overlay_.Invalidate(-1);
  EXPECT_EQ(Board().updates, 1);
  // In a split of 4 the cells are 352 by 240, so the two points below lie in cells 0 and 3: the
  // single board update has filled both.
  const QImage live = overlay_.window()->grab().toImage();
  EXPECT_NE(live.pixel(100, 100), key);
  EXPECT_NE(live.pixel(500, 400), key);
  EXPECT_EQ(overlay_.Stop(), 1);
  EXPECT_EQ(overlay_.window()->grab().toImage().pixel(100, 100), key);
}

TEST_F(OverlayVideoWndTest, MouseSelectsTogglesAndDragsTheCameraUnderIt) {
  ASSERT_TRUE(layout_.SetLayout(0, 4));
  ASSERT_EQ(Create(), 1);
  overlay_.SetSplit(4, 0);
  // The cells still end at 704 by 480, which leaves (750, 550) inside the window but outside them
  // all.
  const Rect wide{0, 0, 800, 600};  // wider than every cell
  overlay_.Place(&wide);
  // Outside every cell: nothing.
  Mouse(QEvent::MouseButtonPress, Qt::LeftButton, QPoint(750, 550));
  Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(750, 550));
  Mouse(QEvent::MouseButtonDblClick, Qt::LeftButton, QPoint(750, 550));
  EXPECT_TRUE(host_.selected.empty());
  EXPECT_TRUE(shown_.empty());
  EXPECT_TRUE(host_.toggles.empty());

  // Camera 3 (bottom right): shown, selected, and dragged right.
  Mouse(QEvent::MouseButtonPress, Qt::LeftButton, QPoint(500, 300));
  EXPECT_EQ(shown_, std::vector<int>{3});
  EXPECT_EQ(host_.selected, std::vector<int>{3});
  Mouse(QEvent::MouseMove, Qt::LeftButton, QPoint(540, 300));
  // Waits for the drag to reach the host before the button is released, so that its start (1) and
  // its end (0) are both recorded.
  ASSERT_TRUE(shell::testing::PumpUntil([&] { return !host_.moves.empty(); }, 2000));
  Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(540, 300));
  EXPECT_EQ(host_.moves, (std::vector<FakeViewHost::Move>{{2, 1, 3}, {2, 0, 3}}));

  // A right drag zooms; without the right to move, no drag starts.
  host_.moves.clear();
  Mouse(QEvent::MouseButtonPress, Qt::RightButton, QPoint(10, 10));
  Mouse(QEvent::MouseMove, Qt::RightButton, QPoint(40, 0));
  ASSERT_TRUE(shell::testing::PumpUntil([&] { return !host_.moves.empty(); }, 2000));
  Mouse(QEvent::MouseButtonRelease, Qt::RightButton, QPoint(40, 0));
  EXPECT_EQ(host_.moves, (std::vector<FakeViewHost::Move>{{11, 1, 0}, {11, 0, 0}}));
  host_.moves.clear();
  host_.ptz = false;
  Mouse(QEvent::MouseButtonPress, Qt::LeftButton, QPoint(10, 10));
  Mouse(QEvent::MouseMove, Qt::LeftButton, QPoint(60, 10));
  // The condition never holds, so this runs events for the full 100 ms and gives an unwanted move
  // time to show up.
  shell::testing::PumpUntil([] { return false; }, 100);
  Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(60, 10));
  EXPECT_TRUE(host_.moves.empty());
  // The right press and the left press on camera 0 leave a single entry between them.
  EXPECT_EQ(host_.selected, (std::vector<int>{3, 0}));

  // x below 352 and y above 240 is the bottom left cell, camera 2.
  Mouse(QEvent::MouseButtonDblClick, Qt::LeftButton, QPoint(10, 300));
  EXPECT_EQ(host_.toggles, (std::vector<std::pair<int, int>>{{2, 0}}));
}

}  // namespace
}  // namespace channel
