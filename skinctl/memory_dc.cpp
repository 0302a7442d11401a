/*
 * Buffers a paint: the constructor opens this painter on a black image, and the destructor ends it
 * and copies the image to the target.
 */
#include "skinctl/memory_dc.h"

namespace skinctl {

CMemoryDC::CMemoryDC(QPainter& target, const QRect& rect) : target_(target), rect_(rect) {
  if (rect_.width() <= 0 || rect_.height() <= 0) return;  // nothing to draw or copy
  image_ = QImage(rect_.size(), QImage::Format_ARGB32_Premultiplied);
  image_.fill(Qt::black);
  begin(&image_);
}

CMemoryDC::~CMemoryDC() {
  // An empty rectangle never started the painter, so there is nothing to copy.
  if (!isActive()) return;
  end();
  target_.drawImage(rect_.topLeft(), image_);
}

}  // namespace skinctl
