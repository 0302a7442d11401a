#pragma once
// Rectangles given by their edges, as the skinned controls' geometry is
// written: left and top inside, right and bottom just outside.

#include <QRect>

namespace skinctl {

constexpr QRect FromEdges(int left, int top, int right, int bottom) {
  return QRect(left, top, right - left, bottom - top);
}
constexpr int RightEdge(const QRect& r) { return r.x() + r.width(); }
constexpr int BottomEdge(const QRect& r) { return r.y() + r.height(); }

}  // namespace skinctl
