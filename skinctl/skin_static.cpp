/*
 * Shows one image stretched over the widget, with a frame drawn on top of it.
 */
#include "skinctl/skin_static.h"

#include <QPainter>

#include "skinctl/dialog_items.h"
#include "skinctl/memory_dc.h"
#include "skinctl/skin_colors.h"

namespace skinctl {

bool CSkinStatic::Create(const QRect& rect, QWidget* parent, const QImage& image) {
  // Tested before anything is changed, so a failed call leaves parent, geometry and the earlier
  // image as they were.
  if (image.isNull()) return false;
  setParent(parent);
  setGeometry(rect);
  SetControlId(*this, 0xFFFF);
  setAttribute(Qt::WA_OpaquePaintEvent);
  image_ = image;
  show();
  return true;
}

void CSkinStatic::paintEvent(QPaintEvent*) {
  QPainter screen(this);
  CMemoryDC dc(screen, rect());
  dc.drawImage(rect(), image_);
  dc.setPen(ToQColor(kFrameColor));
  dc.setBrush(Qt::NoBrush);
  dc.drawRect(rect().adjusted(0, 0, -1, -1));
}

}  // namespace skinctl
