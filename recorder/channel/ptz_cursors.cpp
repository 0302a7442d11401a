/*
 * Turns a drag direction into a cursor: the direction gives a resource number, and that number is
 * the key under which the finished cursor is kept. A picture is painted on the first request for
 * its number and reused afterwards. The map has no lock, so calls must stay on one thread.
 */
#include "recorder/channel/ptz_cursors.h"

#include <map>

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace channel {

namespace {

constexpr int kSize = 32;

// An arrow from the centre toward the direction (0 up, clockwise in steps of
// 45 degrees).
QPixmap ArrowPicture(int direction) {
  QPixmap picture(kSize, kSize);
  picture.fill(Qt::transparent);
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing);
  p.translate(kSize / 2.0, kSize / 2.0);
  // Qt turns clockwise since y grows downward: direction 2 turns by 90 degrees and takes the tip
  // from (0, -14) to (14, 0), pointing right.
  p.rotate(45.0 * direction);
  QPainterPath arrow;
  arrow.moveTo(0, -14);
  arrow.lineTo(9, -4);
  arrow.lineTo(3, -4);
  arrow.lineTo(3, 6);
  arrow.lineTo(-3, 6);
  arrow.lineTo(-3, -4);
  arrow.lineTo(-9, -4);
  arrow.closeSubpath();
  p.setPen(QPen(Qt::black, 1.5));
  p.setBrush(Qt::white);
  p.drawPath(arrow);
  return picture;
}

// A magnifier with "+" (zoom in) or "-" (zoom out).
QPixmap ZoomPicture(bool in) {
  QPixmap picture(kSize, kSize);
  picture.fill(Qt::transparent);
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(Qt::black, 4));
  // The handle goes first so that the lens, filled white afterwards, covers its inner end.
  p.drawLine(20, 20, 29, 29);
  p.setPen(QPen(Qt::black, 1.5));
  p.setBrush(Qt::white);
  p.drawEllipse(QPointF(13, 13), 10, 10);
  p.setPen(QPen(Qt::black, 2.5));
  p.drawLine(8, 13, 18, 13);
  if (in) p.drawLine(13, 8, 13, 18);
  return picture;
}

}  // namespace

int PtzCursorResource(int direction) {
  static constexpr int kArrows[8] = {142, 143, 144, 140, 139, 138, 137, 141};
  if (direction >= 0 && direction < 8) return kArrows[direction];
  if (direction == 11) return 131;
  if (direction == 12) return 132;
  return 0;
}

QCursor PtzCursor(int direction) {
  const int resource = PtzCursorResource(direction);
  if (resource == 0) return QCursor(Qt::ArrowCursor);
  static std::map<int, QCursor> made;
  auto found = made.find(resource);
  if (found == made.end()) {
    // Resource 0 has returned above, so the direction is 0 to 7, 11 or 12 here.
    const QPixmap picture = direction < 8 ? ArrowPicture(direction) : ZoomPicture(direction == 11);
    found = made.emplace(resource, QCursor(picture, kSize / 2, kSize / 2)).first;
  }
  return found->second;
}

}  // namespace channel
