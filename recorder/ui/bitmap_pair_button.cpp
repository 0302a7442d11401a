/*
 * Holds the two pictures of a button and paints the one for its current down state.
 */
#include "recorder/ui/bitmap_pair_button.h"

#include <QPainter>

namespace recorder {

CBitmapPairButton::CBitmapPairButton(QWidget* parent) : QAbstractButton(parent) {
  setCursor(Qt::PointingHandCursor);
}

bool CBitmapPairButton::LoadBitmaps(const std::string& normalFile, const std::string& pressedFile) {
  // Both loads run before the results are combined, so a failed normal picture does not keep the
  // pressed one from loading.
  const bool normal = normal_.load(QString::fromStdString(normalFile));
  const bool pressed = pressed_.load(QString::fromStdString(pressedFile));
  update();
  return normal && pressed;
}

void CBitmapPairButton::paintEvent(QPaintEvent*) {
  const QPixmap& shown = ShownBitmap();
  if (shown.isNull()) return;
  QPainter painter(this);
  painter.drawPixmap(0, 0, shown);
}

}  // namespace recorder
