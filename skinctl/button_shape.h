#pragma once
// The geometry of the skinned button, apart from the widget: the window
// shape made from a mask image, tiling, and where the caption and the side
// image go.

#include <QImage>
#include <QRect>
#include <QRegion>
#include <vector>

#include "platform/facekit/skin_types.h"

namespace skinctl {

// The shape of a mask: every run of pixels other than `transparent` in each
// row (rows walked from the bottom up, runs from left to right; a run that
// reaches the last column includes it) as a one-pixel-high rectangle.
std::vector<QRect> MaskRuns(const QImage& mask, facekit::ColorRef transparent);

// The runs joined into one region, and their bounding box as the caption box
// ({0, 0, 0, 0} when the mask has no opaque pixel: the region is empty).
struct MaskShape {
  QRegion region;
  QRect captionBox;  // the bounding box of the runs
};
MaskShape ShapeFromMask(const QImage& mask, facekit::ColorRef transparent);

// The tiles of an image of `image` size repeated over `target` from its
// top-left corner, row by row; the last column and row are cut to fit.
std::vector<QRect> TileRects(QSize image, const QRect& target);

// Image fits of the state images.
enum ImageFit { kFitNatural = 0, kFitStretch = 1, kFitTile = 2 };

// The caption rectangle of the state-image mode (all as left, top, right,
// bottom): with a mask, the item less (focusInset + 2) on each side for
// stretch and tile, the caption box less 2 on each side at natural size;
// without a mask, the normal image's size from 0, 0.
QRect StateCaptionRect(bool hasMask, int fit, const QRect& item, const QRect& captionBox,
                       int focusInset, QSize normalImage);

// Side-image mode: alignment 11 puts the image at the left, any other value
// at the right.
constexpr int kImageLeft = 11;

// Where the side image is drawn inside the item (its top-left corner).
QPoint SideImagePosition(const QRect& imageRect, const QRect& item, int alignment);

// The caption rectangle beside the side image (left, top, right, bottom).
QRect SideCaptionRect(const QRect& imageRect, const QRect& item, int alignment);

}  // namespace skinctl
