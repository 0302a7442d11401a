// The clip window's screen: the frame's text drawn over the picture only
// when its header asks for it, the caption always; the split cells.
#include <gtest/gtest.h>

#include <QImage>
#include <memory>

#include "common/shell/tests/qt_test_app.h"
#include "eventplayer/screen_grid.h"

namespace eventplayer {
namespace {

// Pixels of a colour (within a margin) in a rectangle of the picture.
int CountNear(const QImage& image, const QRect& area, QColor colour) {
  // The sum of the matches below works because a true comparison adds 1 to the int.
  int n = 0;
  // QRect's bottom() and right() are the last row and column inside it, so both loops include
  // them: the area (5, 5, 150, 16) runs from x 5 to 154 and y 5 to 20.
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) {
      const QColor c = image.pixelColor(x, y);
      // Each channel may be off by up to 39, which lets blended glyph edges count. The grey
      // background cannot: 90 is 165 away from the 255 that yellow and white have in red.
      n += std::abs(c.red() - colour.red()) < 40 && std::abs(c.green() - colour.green()) < 40 &&
           std::abs(c.blue() - colour.blue()) < 40;
    }
  return n;
}

ClipFrame GreyFrame(uint8_t show) {
  ClipFrame frame;
  frame.picture = QImage(352, 240, QImage::Format_RGB888);
  frame.picture.fill(QColor(90, 90, 90));
  frame.caption = "CAM3  23:59:59 247 ";
  frame.textHeader.marker = 0x0202;
  frame.textHeader.show = show;
  // Red sits in the low byte, so this value tells the byte order apart: read the other way round
  // it would be cyan and the yellow count would fail.
  frame.textHeader.colour = 0x0000FFFF;  // yellow
  frame.textHeader.font.lfHeight = -24;
  frame.textHeader.x = 40;
  frame.textHeader.y = 120;
  frame.text = "SALE 42";
  return frame;
}

TEST(ClipScreen, TheTextIsDrawnOnlyWhenItsHeaderShowsItAndTheCaptionAlways) {
  shell::testing::App();
  for (uint8_t show : {uint8_t(1), uint8_t(0)}) {
    SCOPED_TRACE(int(show));
    QWidget parent;
    CScreenGrid grid;
    ASSERT_TRUE(grid.CreateScreens(&parent, 1));
    grid.PlaceScreens(SplitRects(QRect(0, 0, 352, 240), 1));
    grid.ShowFrame(GreyFrame(show));
    const QImage shot = grid.screen(0)->grab().toImage();
    // Comparing two truth values covers both rounds: with show 1 more than 20 yellow pixels are
    // needed, with show 0 there may be at most 20.
    EXPECT_EQ(CountNear(shot, QRect(40, 120, 150, 40), QColor(255, 255, 0)) > 20, show == 1);
    EXPECT_GT(CountNear(shot, QRect(5, 5, 150, 16), Qt::white), 20) << "the caption";
  }
}

TEST(ClipScreen, SplitsOfOneFourNineOrSixteenEqualCells) {
  shell::testing::App();
  const QRect area(10, 10, 640, 480);
  EXPECT_EQ(SplitRects(area, 1), (std::vector<QRect>{area}));
  const std::vector<QRect> four = SplitRects(area, 4);
  ASSERT_EQ(four.size(), 4u);
  // Cells run row by row, so the last of four starts one cell right and down: 10 + 640 / 2 = 330
  // and 10 + 480 / 2 = 250.
  EXPECT_EQ(four[3], QRect(330, 250, 320, 240));
  EXPECT_EQ(SplitRects(area, 9).size(), 9u);
  EXPECT_EQ(SplitRects(area, 16)[15], QRect(490, 370, 160, 120));
  for (int count : {0, 2, 5, 32}) EXPECT_TRUE(SplitRects(area, count).empty()) << count;
}

}  // namespace
}  // namespace eventplayer
