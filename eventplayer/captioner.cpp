/*
 * The setters only store a place, a font and a colour; InsertText reads them at each call, so a
 * change affects later text alone.
 */
#include "eventplayer/captioner.h"

#include <QColor>
#include <QFont>
#include <QPainter>

namespace eventplayer {

void CCaptioner::SetPosition(int x, int y) {
  x_ = x;
  y_ = y;
}

void CCaptioner::SetFont(const win::LOGFONTA& font) {
  // Heights of -20 and 20 both give 20 pixels, and 0 falls back to 14.
  const int height = font.lfHeight < 0 ? -font.lfHeight : font.lfHeight;
  pixelHeight_ = height > 0 ? height : 14;
  bold_ = font.lfWeight >= 600;
}

void CCaptioner::SetColor(uint32_t colorRef) { colour_ = colorRef; }

void CCaptioner::InsertText(QImage& picture, const std::string& text) const {
  if (picture.isNull() || text.empty()) return;
  QPainter painter(&picture);
  painter.setClipRect(picture.rect());
  QFont font("DejaVu Sans");
  font.setPixelSize(pixelHeight_);
  font.setBold(bold_);
  painter.setFont(font);
  // Red is the lowest byte, so 0x0000FF draws in red.
  painter.setPen(QColor(colour_ & 0xFF, (colour_ >> 8) & 0xFF, (colour_ >> 16) & 0xFF));
  const QRect area(x_, y_, picture.width() - x_, picture.height() - y_);
  painter.drawText(area, Qt::AlignLeft | Qt::AlignTop,
                   QString::fromUtf8(text.data(), static_cast<int>(text.size())));
}

}  // namespace eventplayer
