#include "skinctl/skin_static.h"

#include <QPainter>

#include "skinctl/dialog_items.h"
#include "skinctl/memory_dc.h"

namespace skinctl {

bool CSkinStatic::Create(const QRect& rect, QWidget* parent, const QImage& image) {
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
  dc.setPen(QColor(0x4C, 0x55, 0x76));  // frame colour 0x76554C
  dc.setBrush(Qt::NoBrush);
  dc.drawRect(rect().adjusted(0, 0, -1, -1));
}

}  // namespace skinctl
