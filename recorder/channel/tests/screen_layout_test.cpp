/*
 * Checks how CScreenLayout turns a screen size, a split and a page into cell rectangles and
 * cameras. Apart from the split table, the tests call Init with a channel count and the directory
 * to look for the position file in, then SetLayout, then SetPage where paging matters, and read
 * the result back through the lookups. Rectangles are left, top, right and bottom, and -1 stands
 * for no camera, no cell or no split.
 */
#include "recorder/channel/screen_layout.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/win/tests/temp_root.h"
#include "recorder/channel/position_file.h"

namespace channel {
namespace {

// The rectangles and offsets expected below come from the position file in this directory, so a
// change to that file has to be matched here.
const std::filesystem::path kFixtures = CHANNEL_FIXTURES;

// Walks the cells in order, so an index in the result is a cell number and the value there is the
// camera shown in it.
std::vector<int> Shown(const CScreenLayout& layout) {
  std::vector<int> cameras;
  for (int s = 0; s < layout.split(); ++s) cameras.push_back(layout.CameraOfCell(s));
  return cameras;
}

// Rows are filled by position: channels comes before liveBoard here, while Init takes the live
// board first and the channel count third.
struct PageCase {
  int channels, liveBoard, split, page;
  int wantPage, wantFirst;
  std::vector<int> wantCameras;
};

class PagingTest : public ::testing::TestWithParam<PageCase> {};

TEST_P(PagingTest, PageGivesItsCameras) {
  const PageCase& c = GetParam();
  CScreenLayout layout;
  layout.Init(c.liveBoard, 0, c.channels, kFixtures);
  // The split has to be set before the page, because it decides how many pages there are and where
  // each one starts. Without it the checks below would mean nothing, hence the ASSERT.
  ASSERT_TRUE(layout.SetLayout(0, c.split));
  // SetPage answers with the page's first camera, not the page number: page 3 of split 4 gives 12,
  // and page() then gives 3.
  EXPECT_EQ(layout.SetPage(c.page), c.wantFirst);
  EXPECT_EQ(layout.page(), c.wantPage);
  EXPECT_EQ(Shown(layout), c.wantCameras);
  // Cells past the split must answer -1 and not a camera left over or counted on from the page.
  for (int s = c.split; s < CScreenLayout::kCells; ++s) EXPECT_EQ(layout.CameraOfCell(s), -1);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PagingTest,
    ::testing::Values(
        // A page beyond the split's pages is page 0.
        PageCase{16, 0, 4, 5, 0, 0, {0, 1, 2, 3}},
        PageCase{16, 0, 4, 3, 3, 12, {12, 13, 14, 15}},
        PageCase{32, 0, 9, 3, 3, 23, {23, 24, 25, 26, 27, 28, 29, 30, 31}},
        // 32 channels, no live board: page 0 shows camera 8 in the ninth cell,
        // as page 1 starts at camera 9.
        PageCase{32, 0, 9, 0, 0, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        // The ninth cell repeats the page's first camera.
        PageCase{16, 0, 9, 0, 0, 0, {0, 1, 2, 3, 4, 5, 6, 7, 0}},
        PageCase{16, 0, 9, 1, 1, 8, {8, 9, 10, 11, 12, 13, 14, 15, 8}},
        // With the live board page 1 of split 9 starts one camera earlier.
        PageCase{16, 1, 9, 1, 1, 7, {7, 8, 9, 10, 11, 12, 13, 14, 15}},
        // Cells past the last camera wrap to the first ones.
        PageCase{16, 0, 6, 3, 3, 12, {12, 13, 14, 15, 0, 1}},
        PageCase{32, 0, 6, 5, 5, 26, {26, 27, 28, 29, 30, 31}},
        PageCase{32, 0, 10, 3, 3, 22, {22, 23, 24, 25, 26, 27, 28, 29, 30, 31}},
        // A first camera beyond the channel count is page 0.
        PageCase{8, 0, 4, 2, 0, 0, {0, 1, 2, 3}},
        PageCase{4, 0, 1, 7, 0, 0, {0}},
        PageCase{32, 0, 1, 31, 31, 31, {31}},
        PageCase{32, 0, 16, 1, 1, 16, {16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31}}),
    [](const ::testing::TestParamInfo<PageCase>& info) {
      // gtest needs a unique name of letters, digits and underscores for each row. The live board
      // is part of it, since 16 channels, split 9, page 1 occurs both ways: ch16_split9_page1 and
      // ch16_live_split9_page1.
      const PageCase& c = info.param;
      return "ch" + std::to_string(c.channels) + (c.liveBoard ? "_live" : "") + "_split" +
             std::to_string(c.split) + "_page" + std::to_string(c.page);
    });

// SplitAt and SplitIndex are inverses over the seven splits. An index on either side of the table,
// or a number such as 8 that is no split, gives -1.
TEST(ScreenLayout, SplitTable) {
  const int splits[] = {1, 4, 6, 9, 10, 16, 33};
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(CScreenLayout::SplitAt(i), splits[i]);
    EXPECT_EQ(CScreenLayout::SplitIndex(splits[i]), i);
  }
  EXPECT_EQ(CScreenLayout::SplitAt(7), -1);
  EXPECT_EQ(CScreenLayout::SplitAt(-1), -1);
  EXPECT_EQ(CScreenLayout::SplitIndex(8), -1);
}

TEST(ScreenLayout, PositionFileGivesScreensCellsAndOffsets) {
  CScreenLayout layout;
  layout.Init(0, 0, 16, kFixtures);
  // Screen 0 is 640 by 480 with its corner at 8,16. The cells below are counted from that corner,
  // so the last cell of split 4 ends at 640,480 and not at 648,496.
  EXPECT_EQ(layout.ScreenRect(0), (Rect{8, 16, 648, 496}));
  EXPECT_EQ(layout.ScreenRect(1), (Rect{8, 16, 808, 616}));
  EXPECT_EQ(layout.ScreenRect(2), (Rect{0, 0, 1024, 768}));
  EXPECT_EQ(layout.OffsetOf(2, 0), (Offset{4, 2}));
  EXPECT_EQ(layout.OffsetOf(0, 1), (Offset{2, 6}));
  EXPECT_EQ(layout.OffsetOf(1, 1), (Offset{}));

  ASSERT_TRUE(layout.SetLayout(0, 4));
  EXPECT_EQ(layout.screenRect(), layout.ScreenRect(0));
  EXPECT_EQ(layout.CellRect(3), (Rect{320, 240, 640, 480}));
  // Split 4 has cells 0 to 3, so cell 4 is empty.
  EXPECT_EQ(layout.CellRect(4), Rect{});

  ASSERT_TRUE(layout.SetLayout(0, 9));
  EXPECT_EQ(layout.CellRect(8), (Rect{426, 320, 640, 480}));
  EXPECT_EQ(layout.CellRect(2), Rect{});  // key missing
  ASSERT_TRUE(layout.SetLayout(1, 9));
  EXPECT_EQ(layout.CellRect(0), (Rect{10, 20, 0, 0}));  // read up to the broken field
}

TEST(ScreenLayout, MissingFileLeavesEveryRectangleEmpty) {
  TempRoot root;
  CScreenLayout layout;
  layout.Init(1, 1, 16, root.path());  // Position_QBPal.ini, not there
  for (int size = 0; size < 3; ++size) {
    EXPECT_EQ(layout.ScreenRect(size), Rect{});
    ASSERT_TRUE(layout.SetLayout(size, 16));
    for (int cell = 0; cell < CScreenLayout::kCells; ++cell) EXPECT_EQ(layout.CellRect(cell), Rect{});
  }
  // Empty rectangles contain no point, not even their own corner 0,0.
  EXPECT_EQ(layout.HitTest(0, 0), -1);
}

TEST(ScreenLayout, ScreenSizeOutsideTheTableIsRefused) {
  CScreenLayout layout;
  layout.Init(0, 0, 16, kFixtures);
  ASSERT_TRUE(layout.SetLayout(0, 4));
  EXPECT_FALSE(layout.SetLayout(3, 4));
  EXPECT_FALSE(layout.SetLayout(-1, 4));
  // Both refusals must leave the earlier layout whole: still size 0, with the cells of split 4.
  EXPECT_EQ(layout.screenSize(), 0);
  EXPECT_EQ(layout.CellRect(0), (Rect{0, 0, 320, 240}));
  // A split outside the table moves to the size's screen but keeps the cells.
  EXPECT_FALSE(layout.SetLayout(2, 5));
  // screenRect() follows the current size while ScreenRect(size) looks one up, so their equality
  // shows that the size did change although SetLayout returned false.
  EXPECT_EQ(layout.screenRect(), layout.ScreenRect(2));
  EXPECT_EQ(layout.split(), 4);
}

TEST(ScreenLayout, HitTestCellsAndCameras) {
  CScreenLayout layout;
  layout.Init(0, 0, 16, kFixtures);
  layout.SetLayout(0, 4);
  // Page 2 of split 4 starts at camera 8, so cells 0 to 3 hold cameras 8 to 11. HitTest answers
  // with the camera, not the cell.
  layout.SetPage(2);
  EXPECT_EQ(layout.HitTest(0, 0), 8);
  EXPECT_EQ(layout.HitTest(319, 239), 8);
  EXPECT_EQ(layout.HitTest(320, 239), 9);  // right and bottom edges belong to the next cell
  EXPECT_EQ(layout.HitTest(639, 479), 11);
  // The screen is 640 wide, so x runs from 0 to 639 and 640 already lies outside.
  EXPECT_EQ(layout.HitTest(640, 100), -1);
  EXPECT_EQ(layout.CellOfCamera(10), 2);
  EXPECT_EQ(layout.CellOfCamera(3), -1);
  EXPECT_EQ(layout.CameraRect(9), (Rect{320, 0, 640, 240}));
  EXPECT_FALSE(layout.CameraRect(3).has_value());
  EXPECT_EQ(layout.CameraOfCell(33), -1);
  // Works for cameras that are not on show: page 2 is current, yet 13 / 4 gives page 3.
  EXPECT_EQ(layout.PageOfCamera(13), 3);
  EXPECT_EQ(layout.PageOfCamera(4), 1);
}

TEST(ScreenLayout, SpareCellOnlyIn32ChannelSystems) {
  CScreenLayout layout;
  layout.Init(0, 0, 32, kFixtures);
  layout.SetLayout(0, 4);
  // The spare view is found in cell 32 although split 4 shows only cells 0 to 3.
  EXPECT_EQ(layout.CellOfCamera(32), 32);
  // A second Init on the same object must drop the spare cell along with the old channel count.
  layout.Init(0, 0, 16, kFixtures);
  EXPECT_EQ(layout.CellOfCamera(32), -1);
}

TEST(ScreenLayout, PageOfCameraInThe32ChannelTable) {
  CScreenLayout layout;
  layout.Init(0, 0, 32, kFixtures);
  layout.SetLayout(0, 9);
  // Page 0 shows cameras 0 to 8 and page 1 starts at 9, so a plain division by 8 would put camera
  // 8 on the wrong page.
  EXPECT_EQ(layout.PageOfCamera(8), 0);
  EXPECT_EQ(layout.PageOfCamera(9), 1);
  EXPECT_EQ(layout.PageOfCamera(22), 2);
  EXPECT_EQ(layout.PageOfCamera(31), 3);
  layout.SetLayout(0, 33);
  // Split 33 has room for all the cameras at once, so the answer is page 0.
  EXPECT_EQ(layout.PageOfCamera(20), 0);
}

TEST(ScreenLayout, SwapAndValidCamera) {
  CScreenLayout layout;
  layout.Init(0, 0, 16, kFixtures);
  layout.SetLayout(0, 4);
  // Cameras trade cells and the rectangles stay: cells 1 and 3 now show 3 and 1.
  layout.SwapCameras(1, 3);
  EXPECT_EQ(Shown(layout), (std::vector<int>{0, 3, 2, 1}));
  layout.SwapCameras(0, 9);  // 9 is not shown: it takes camera 0's cell
  EXPECT_EQ(Shown(layout), (std::vector<int>{9, 3, 2, 1}));
  EXPECT_EQ(layout.ValidCamera(2), 2);
  EXPECT_EQ(layout.ValidCamera(12), 9);  // not shown: the camera of cell 0
  // Puts the page's own order back, undoing both swaps.
  layout.ResetPage();
  EXPECT_EQ(Shown(layout), (std::vector<int>{0, 1, 2, 3}));
}

TEST(ScreenLayout, DefaultPositionFileLaysEverySplitOut) {
  TempRoot root;
  ASSERT_TRUE(WriteDefaultPositionFile(root.path() / "position_cap.ini", Rect{0, 0, 704, 480},
                                       Rect{10, 10, 1034, 778}, Rect{0, 0, 1280, 1024}));
  CScreenLayout layout;
  layout.Init(0, 0, 32, root.path());
  EXPECT_EQ(layout.ScreenRect(1), (Rect{10, 10, 1034, 778}));
  ASSERT_TRUE(layout.SetLayout(0, 4));
  EXPECT_EQ(layout.CellRect(3), (Rect{352, 240, 704, 480}));
  ASSERT_TRUE(layout.SetLayout(0, 6));
  // Split 6 is a 3 by 3 grid whose first cell covers 2 by 2 of it: 704 * 2 / 3 is 469 with the
  // fraction dropped, and 480 * 2 / 3 is 320.
  EXPECT_EQ(layout.CellRect(0), (Rect{0, 0, 469, 320}));  // the big cell
  ASSERT_TRUE(layout.SetLayout(2, 33));
  // Split 33 lies on a 6 by 6 grid. Cell 32 is row 5, column 2, so its left edge is 1280 * 2 / 6 =
  // 426 and its top 1024 * 5 / 6 = 853.
  EXPECT_EQ(layout.CellRect(32), (Rect{426, 853, 640, 1024}));
  // The last pixel of the top row falls in column 5, which shows camera 5 on page 0.
  EXPECT_EQ(layout.HitTest(1279, 0), 5);
}

}  // namespace
}  // namespace channel
