/*
 * Places the parts of a printed page by integer arithmetic from its width, height and print size
 * alone.
 */
#include "replay/print_layout.h"

namespace replay {

namespace {

// QRect counts both corner points as inside, so one is taken off the right and bottom to keep the
// width at right - left.
QRect FromEdges(int left, int top, int right, int bottom) { return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)); }

}  // namespace

PrintLayout LayOutPrintPage(int width, int height, int size) {
  PrintLayout page;
  const int m = width / 21;
  const int l = height / 30;
  page.margin = m;
  page.lineHeight = l;
  page.title = QPoint(m, 2 * l);
  const int frameBottom = 5 * l + static_cast<int>((width - 2 * m) * 0.75);
  page.frame = FromEdges(m, 5 * l, width - m, frameBottom);
  int across = m / 4, down = m / 4;
  if (size == 1) across = down = m + 220;
  // At width 2100 the margin is 100, so size 2 gives across 640 and the picture runs from 740 to
  // 1360.
  if (size == 2) across = m + 540, down = m + 440;
  page.picture = FromEdges(m + across, 5 * l + down, width - m - across, frameBottom - down);
  page.facts = QPoint(m + 100, frameBottom + 100);
  return page;
}

}  // namespace replay
