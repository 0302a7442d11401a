#pragma once
// Images of the skinned controls: private copies cut out of the skin bitmap,
// and an image drawn through a mask, where white mask pixels show what lies
// beneath and black ones the image (what drawing image, mask and image again
// in turn over the background shows).

#include <QImage>
#include <QRect>

namespace skinctl {

// The part of the skin bitmap, or a null image when no rectangle is given.
inline QImage CutImage(const QImage& skin, const QRect* rect) {
  return rect ? skin.copy(*rect) : QImage();
}

// The image and the mask scaled to `size`, the mask's grey level as the
// image's transparency.
QImage Masked(const QImage& image, const QImage& mask, QSize size);

}  // namespace skinctl
