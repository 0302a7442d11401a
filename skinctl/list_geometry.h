#pragma once
// The geometry of the skinned list, apart from the widget: how the list's
// own rectangle shrinks to leave room for the skinned bars (15 pixels) and
// border lines inside the requested area, and where the bars, the corner
// piece and the lines go around it.

#include <QRect>

namespace skinctl {

constexpr int kBarThickness = 15;

// The styles of a list request that decide its frame.
struct ListFrameStyle {
  bool border = false;
  bool horizontalBar = false;
  bool verticalBar = false;
};

// The list's own rectangle for a requested one: with a border, the bottom
// rises by 15 with a horizontal bar (else 1), the right edge comes in by 15
// with a vertical bar (else 1) and the left edge moves right by 1; without
// a border only the bars take room. The top stays.
QRect AdjustListRect(const QRect& requested, const ListFrameStyle& style);

// Everything around the list, from its rectangle in the parent's client
// coordinates.
struct ListSurround {
  QRect verticalBar, horizontalBar, corner;
  QRect leftLine, bottomLine, rightLine;
};
ListSurround SurroundOfList(const QRect& list);

// Which of them show, from the requested style.
struct ListSurroundShown {
  bool verticalBar = false, horizontalBar = false, corner = false;
  bool leftLine = false, bottomLine = false, rightLine = false;
};
ListSurroundShown ShownAroundList(const ListFrameStyle& style);

}  // namespace skinctl
