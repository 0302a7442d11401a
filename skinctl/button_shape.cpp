/*
 * Computes the skinned button's rectangles from sizes and pixels, keeping no state between calls.
 * ShapeFromMask joins the runs of MaskRuns into a region and a bounding box, and StateCaptionRect
 * uses such a box for a masked image at natural size. SideImagePosition and SideCaptionRect must
 * be given the same alignment, or caption and image are laid out for different sides.
 */
#include "skinctl/button_shape.h"

#include <algorithm>

#include "skinctl/rect_edges.h"

namespace skinctl {

namespace {

facekit::ColorRef PixelColor(const QImage& image, int x, int y) {
  const QRgb rgb = image.pixel(x, y);
  return facekit::MakeColorRef(qRed(rgb), qGreen(rgb), qBlue(rgb));
}

}  // namespace

std::vector<QRect> MaskRuns(const QImage& mask, facekit::ColorRef transparent) {
  std::vector<QRect> runs;
  const int width = mask.width();
  for (int y = mask.height() - 1; y >= 0; --y) {
    // In a row of two transparent, three opaque and one transparent pixel, the run starts at 2 and
    // ends before 5, giving width 3.
    int x = 0;
    while (x < width) {
      while (x < width && PixelColor(mask, x, y) == transparent) ++x;
      if (x == width) break;
      const int start = x;
      while (x < width && PixelColor(mask, x, y) != transparent) ++x;
      // QRect(left, top, width, height): {start, y, x, y + 1} as edges.
      runs.emplace_back(start, y, x - start, 1);
    }
  }
  return runs;
}

MaskShape ShapeFromMask(const QImage& mask, facekit::ColorRef transparent) {
  MaskShape shape;
  const std::vector<QRect> runs = MaskRuns(mask, transparent);
  if (runs.empty()) return shape;  // empty region, caption box {0, 0, 0, 0}
  // Starting from the first run instead of zeros keeps the origin out of the box when the shape
  // does not touch it.
  int left = runs[0].x(), top = runs[0].y(), right = RightEdge(runs[0]),
      bottom = BottomEdge(runs[0]);
  for (const QRect& run : runs) {
    shape.region += run;
    left = std::min(left, run.x());
    top = std::min(top, run.y());
    right = std::max(right, RightEdge(run));
    bottom = std::max(bottom, BottomEdge(run));
  }
  shape.captionBox = FromEdges(left, top, right, bottom);
  return shape;
}

std::vector<QRect> TileRects(QSize image, const QRect& target) {
  std::vector<QRect> tiles;
  // An image without width or height would never advance the loops below.
  if (image.width() <= 0 || image.height() <= 0) return tiles;
  for (int y = target.top(); y < BottomEdge(target); y += image.height()) {
    // A target 50 high with an image 20 high gets rows of 20, 20 and 10.
    const int h = std::min(image.height(), BottomEdge(target) - y);
    for (int x = target.left(); x < RightEdge(target); x += image.width())
      tiles.emplace_back(x, y, std::min(image.width(), RightEdge(target) - x), h);
  }
  return tiles;
}

QRect StateCaptionRect(bool hasMask, int fit, const QRect& item, const QRect& captionBox,
                       int focusInset, QSize normalImage) {
  if (!hasMask) return QRect(QPoint(0, 0), normalImage);
  if (fit == kFitStretch || fit == kFitTile)
    return item.adjusted(focusInset + 2, 0, -(focusInset + 2), 0);
  return captionBox.adjusted(2, 0, -2, 0);
}

QPoint SideImagePosition(const QRect& imageRect, const QRect& item, int alignment) {
  const int w = imageRect.width(), h = imageRect.height();
  const int y = item.height() / 2 - h / 2;
  // On the right, the rectangle's left offset becomes the right margin: item edge 100, offset 4
  // and width 16 give x = 80.
  const int x = alignment == kImageLeft ? imageRect.left() : RightEdge(item) - imageRect.left() - w;
  return {x, y};
}

QRect SideCaptionRect(const QRect& imageRect, const QRect& item, int alignment) {
  if (alignment == kImageLeft) {
    const int left = RightEdge(imageRect) + 10;
    return FromEdges(left, 0, RightEdge(item) - left, BottomEdge(item));
  }
  return FromEdges(item.left(), item.top(), RightEdge(item) - RightEdge(imageRect) - 1,
                   BottomEdge(item));
}

}  // namespace skinctl
