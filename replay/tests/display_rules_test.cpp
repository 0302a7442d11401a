// The display's rules: the cameras of each page, the screens of a split,
// the overview's round robin, the caption's bound and the cell grid.
#include <gtest/gtest.h>

#include <QWidget>

#include "replay/display_layout.h"
#include "replay/tests/replay_fixture.h"
#include "replay/ui/display_manager.h"

namespace replay {
namespace {

using testing::App;
using testing::Header;

// Consecutive camera or view numbers, so Range(7, 9) is 7 to 15; a count of 0 gives an empty list.
std::vector<int> Range(int from, int count) {
  std::vector<int> v;
  for (int i = 0; i < count; ++i) v.push_back(from + i);
  return v;
}

// With nine screens two neighbouring groups share a page, and pages start at positions 0, 7, 15
// and 23. They overlap so that each is full: the last ends at 23 + 8 = 31. With four screens or
// one, a group starts at four times its number, so group 3 on one screen is camera 12.
TEST(DisplayRules, GroupPages) {
  const CameraOrder order = DefaultCameraOrder();
  struct Case {
    int count, group;
    std::vector<int> cameras;
  } cases[] = {
      {9, 0, Range(0, 9)},   {9, 1, Range(0, 9)},   {9, 2, Range(7, 9)},   {9, 3, Range(7, 9)},
      {9, 4, Range(15, 9)},  {9, 6, Range(23, 9)},  {9, 7, Range(23, 9)},
      {32, 0, Range(0, 16)}, {32, 1, Range(16, 16)},
      {16, 0, Range(0, 16)}, {16, 3, Range(0, 16)}, {16, 4, Range(16, 16)}, {16, 7, Range(16, 16)},
      {4, 0, Range(0, 4)},   {4, 5, Range(20, 4)},  {1, 0, {0}},           {1, 3, {12}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GroupCameras(c.count, c.group, order), c.cameras) << c.count << " screens, group " << c.group;
  }
  // A group picks positions in the order, not camera numbers: group 1 of four takes positions 4 to
  // 7, which hold 31 - 4 = 27 down to 24.
  CameraOrder reversed{};
  for (int i = 0; i < 32; ++i) reversed[i] = 31 - i;
  EXPECT_EQ(GroupCameras(4, 1, reversed), (std::vector<int>{27, 26, 25, 24}));
}

TEST(DisplayRules, SplitRectangles) {
  const QRect area(8, 28, 720, 576);
  ASSERT_TRUE(SplitRects(9, area));
  const std::vector<QRect> nine = *SplitRects(9, area);
  EXPECT_EQ(nine[0], QRect(8, 28, 240, 192));
  // Index 5 is row 1, column 2, as the screens run row by row; each is 720 / 3 by 576 / 3, shifted
  // by the area's own corner.
  EXPECT_EQ(nine[5], QRect(8 + 480, 28 + 192, 240, 192));
  EXPECT_EQ(SplitRects(16, area)->back(), QRect(8 + 540, 28 + 432, 180, 144));
  EXPECT_EQ(SplitRects(1, area)->front(), area);
  EXPECT_FALSE(SplitRects(6, area));
}

// In the overview 17 frames fill screens 0..15 and then 0 again; played
// backward they fill 15 down to 0.
TEST(DisplayRules, OverviewRoundRobin) {
  // Qt needs its application object before the first widget is built.
  App();
  QWidget parent;
  CDisplayManager display;
  // More views than the 16 shown, so the wrap must follow the split and not the number of views.
  display.CreateViews(&parent, 24);
  display.SetDisplayRect(QRect(0, 0, 720, 576));
  display.SetViewMode(1);
  display.ShowCameras(16, Range(0, 16));
  for (bool backward : {false, true}) {
    display.SetTarget(-1);
    display.SetDirection(backward);
    std::vector<int> views;
    for (int i = 0; i < 17; ++i) {
      ShownFrame frame;
      frame.header = Header(i % 4, 23, 59, i);
      views.push_back(display.ShowFrame(frame));
    }
    std::vector<int> expected;
    for (int i = 0; i < 17; ++i) expected.push_back(backward ? 15 - (i % 16) : i % 16);
    EXPECT_EQ(views, expected) << (backward ? "backward" : "forward");
    // The seventeenth frame, second 16, must have replaced the first one, second 0, in the view
    // where the round began.
    EXPECT_EQ(display.view(expected.back())->frame().header.time.wSecond, 16);
  }
  // The text window names the frame's own camera, not the view's number.
  std::string text;
  int camera = -1;
  display.SelectView(7);
  ASSERT_TRUE(display.view(7)->HasFrame());
  display.GetSelectedText(text, camera);
  EXPECT_EQ(camera, display.view(7)->frame().header.camera);
  EXPECT_NE(camera, 7);
}

TEST(DisplayRules, CaptionStaysWithinItsBound) {
  const recstore::tagSAVEPARAM h = Header(2, 23, 59, 2, 40);
  EXPECT_EQ(FrameCaption(h, 0, "Gate"), "CAM3  23:59:02 040 ");
  EXPECT_EQ(FrameCaption(h, 1, "Gate"), "CAM3 Gate 23:59:02 040 ");
  // The name alone would overrun the bound, so it is the name that gets cut while the time after
  // it stays whole.
  const std::string caption = FrameCaption(h, 1, std::string(260, 'n'));
  EXPECT_EQ(caption.size(), kMaxCaption);
  EXPECT_TRUE(caption.ends_with(" 23:59:02 040 ")) << caption;
}

TEST(DisplayRules, CellGrid) {
  CCellGrid grid;
  EXPECT_FALSE(grid.Compute());
  grid.Allocate(5, 2);
  grid.SetCellSize(30, 20);
  grid.SetOrigin(10, 5);
  grid.SetGap(4);
  ASSERT_TRUE(grid.Compute());
  QRect r;
  grid.GetRect(1, r);
  // Five cells in two columns: cell 1 starts at x = 10 + 30 + 4, and cell 4, in row 2, at y = 5 +
  // 2 x (20 + 4) = 53.
  EXPECT_EQ(r, QRect(44, 5, 30, 20));
  grid.GetRect(2, r);
  EXPECT_EQ(r, QRect(10, 29, 30, 20));
  grid.GetRect(4, r);
  EXPECT_EQ(r, QRect(10, 53, 30, 20));
  QRect untouched(1, 2, 3, 4);
  grid.GetRect(5, untouched);
  EXPECT_EQ(untouched, QRect(1, 2, 3, 4));
}

}  // namespace
}  // namespace replay
