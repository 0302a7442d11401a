/*
 * Works out a skinned list's frame on edges whose right and bottom lie just outside the rectangle.
 * AdjustListRect shrinks the requested area; SurroundOfList expects that shrunken rectangle, and
 * ShownAroundList the same style, to place and choose the pieces around it.
 */
#include "skinctl/list_geometry.h"

#include "skinctl/rect_edges.h"

namespace skinctl {

// A request of 100 by 80 at (0, 0) with a border and a vertical bar gives left 1, right 85 and
// bottom 79, so a list of 84 by 79.
QRect AdjustListRect(const QRect& requested, const ListFrameStyle& style) {
  int left = requested.left(), top = requested.top();
  int right = RightEdge(requested), bottom = BottomEdge(requested);
  if (style.border) {
    bottom -= style.horizontalBar ? kBarThickness : 1;
    right -= style.verticalBar ? kBarThickness : 1;
    left += 1;
  } else {
    if (style.horizontalBar) bottom -= kBarThickness;
    if (style.verticalBar) right -= kBarThickness;
  }
  return FromEdges(left, top, right, bottom);
}

ListSurround SurroundOfList(const QRect& list) {
  const int l = list.left(), t = list.top(), r = RightEdge(list), b = BottomEdge(list);
  ListSurround s;
  s.verticalBar = QRect(r, t, kBarThickness, b - t);
  // Reaches one pixel past the list at both ends, under the side lines: l = 1 and r = 85 give x =
  // 0 and width 86.
  s.horizontalBar = QRect(l - 1, b, r - l + 2, kBarThickness);
  s.corner = QRect(r, b, kBarThickness, kBarThickness);
  s.leftLine = QRect(l - 1, t, 1, b - t);
  s.bottomLine = QRect(l - 1, b, r - l + 2, 1);
  s.rightLine = QRect(r, t, 1, b - t);
  return s;
}

ListSurroundShown ShownAroundList(const ListFrameStyle& style) {
  ListSurroundShown shown;
  shown.verticalBar = style.verticalBar;
  shown.horizontalBar = style.horizontalBar;
  shown.corner = style.verticalBar && style.horizontalBar;
  if (style.border) {
    shown.leftLine = true;
    // A bar takes the place of the line on its edge. The left edge has no bar, so its line depends
    // on the border alone.
    shown.bottomLine = !style.horizontalBar;
    shown.rightLine = !style.verticalBar;
  }
  return shown;
}

}  // namespace skinctl
