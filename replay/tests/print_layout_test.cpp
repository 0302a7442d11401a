// The printed page's rectangles for a printable area: the 4:3 frame, the
// three picture sizes centred in it, the title and the facts below.
#include <gtest/gtest.h>

#include "replay/print_layout.h"

namespace replay {
namespace {

struct Case {
  int width, height, size;
  QRect picture;
};

TEST(PrintLayout, ThreeSizesCentredInOneFrame) {
  // A4 at 600 dpi, printable 4961 x 7016: m = 236, L = 233; the frame
  // (236, 1165)-(4725, 1165 + 4489 x 0.75 = 4531).
  const PrintLayout large = LayOutPrintPage(4961, 7016, 0);
  EXPECT_EQ(large.margin, 236);
  EXPECT_EQ(large.lineHeight, 233);
  EXPECT_EQ(large.title, QPoint(236, 466));
  EXPECT_EQ(large.frame.left(), 236);
  EXPECT_EQ(large.frame.top(), 1165);
  EXPECT_EQ(large.frame.right() + 1, 4725);
  EXPECT_EQ(large.frame.bottom() + 1, 4531);
  EXPECT_EQ(large.facts, QPoint(336, 4631));
  const Case cases[] = {
      {4961, 7016, 0, QRect(QPoint(236 + 59, 1165 + 59), QPoint(4725 - 59 - 1, 4531 - 59 - 1))},
      {4961, 7016, 1, QRect(QPoint(236 + 456, 1165 + 456), QPoint(4725 - 456 - 1, 4531 - 456 - 1))},
      {4961, 7016, 2, QRect(QPoint(236 + 776, 1165 + 676), QPoint(4725 - 776 - 1, 4531 - 676 - 1))},
      // An odd width: m = 100, L = 33, the frame bottom 5 x 33 + trunc(1911 x 0.75).
      {2111, 1000, 0, QRect(QPoint(125, 165 + 25), QPoint(2011 - 25 - 1, 165 + 1433 - 25 - 1))},
  };
  for (const Case& c : cases) {
    const PrintLayout page = LayOutPrintPage(c.width, c.height, c.size);
    EXPECT_EQ(page.picture, c.picture) << c.width << " size " << c.size;
    EXPECT_EQ(page.picture.center(), page.frame.center()) << c.width << " size " << c.size;
  }
}

}  // namespace
}  // namespace replay
