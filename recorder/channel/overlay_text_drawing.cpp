#include "recorder/channel/overlay_text_drawing.h"

#include <algorithm>

#include <QFontMetrics>
#include <QStringList>

namespace channel {

void DrawOverlayText(QPainter& painter, const QRect& target, COverlayTextManager& text) {
  const std::string joined = text.TakeText();
  if (joined.empty()) return;
  const uint32_t c = text.Colour();
  const QFont font = captioner::ToQFont(text.Font());
  // Before the first picture the position counts in the cell's pixels.
  const float xf = text.XFraction(), yf = text.YFraction();
  const int x = target.left() + (xf > 0 ? int(xf * target.width()) : int(text.X()));
  const int y = target.top() + (yf > 0 ? int(yf * target.height()) : int(text.Y()));
  // The last lines that fit below the position; the manager keeps no more.
  const QFontMetrics metrics(font);
  const int fit = std::max(0, (target.bottom() + 1 - y) / std::max(1, metrics.height()));
  text.SetLinesFit(fit);
  QStringList lines = QString::fromUtf8(joined.data(), joined.size()).split('\n');
  if (lines.size() > fit) lines.erase(lines.begin(), lines.end() - fit);
  painter.save();
  painter.setClipRect(target, Qt::IntersectClip);
  painter.setFont(font);
  painter.setPen(QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
  painter.drawText(QRect(x, y, target.right() - x + 1, target.bottom() - y + 1),
                   Qt::AlignLeft | Qt::AlignTop, lines.join('\n'));
  painter.restore();
}

}  // namespace channel
