/*
 * Cuts the fixed list layout out of the skin bitmap, for a skin item only after checking that its
 * normal image is large enough.
 */
#include "platform/facekit/list_images.h"

#include "platform/facekit/facekit.h"

namespace facekit {

ListImages CutListImages(QPoint o) {
  // Right and bottom are exclusive here, but QRect's second corner is inclusive, hence the minus
  // one: 0 to 12 gives width 12.
  auto r = [&](int l, int t, int rr, int b) {
    return QRect(QPoint(o.x() + l, o.y() + t), QPoint(o.x() + rr - 1, o.y() + b - 1));
  };
  return {r(0, 0, 12, 21),  r(0, 22, 12, 43),  r(0, 44, 12, 59),  r(0, 74, 12, 75),
          r(13, 0, 34, 12), r(13, 13, 34, 25), r(13, 26, 28, 38), r(0, 61, 1, 73),
          r(13, 39, 14, 60), r(13, 61, 14, 82), r(15, 39, 16, 60), r(0, 76, 12, 88)};
}

std::optional<ListImages> ListImagesOfItem(int item) {
  QRect image;
  if (!GetItemImageRect(item, kImageNormal, image) || image.width() < kListImageWidth ||
      image.height() < kListImageHeight)
    return std::nullopt;
  return CutListImages(image.topLeft());
}

}  // namespace facekit
