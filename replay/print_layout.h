#pragma once
// The page of a printed picture, in device pixels of the printable area:
// the title, the 4:3 frame, the picture inside it for a print size (0 large,
// 1 medium, 2 small) and the block of facts below it.

#include <QPoint>
#include <QRect>

namespace replay {

struct PrintLayout {
  int margin = 0;      // W / 21
  int lineHeight = 0;  // H / 30
  QPoint title;
  QRect frame;    // left, top, right, bottom as given (QRect's right/bottom excluded)
  QRect picture;  // the frame shrunk for the size
  QPoint facts;
};

// W and H the printable width and height; a size outside 0..2 is taken as 0.
PrintLayout LayOutPrintPage(int width, int height, int size);

}  // namespace replay
