/*
 * Has the search engine paint its display or player picture onto a black image of the requested
 * size, through one shared helper.
 */
#include "sifter/app/drawn_picture.h"

#include <QPainter>

namespace sifter::app {
namespace {

template <typename DrawFunction>
QImage Drawn(QSize size, DrawFunction draw) {
  // At least 1 x 1, because a painter cannot start on an empty image.
  QImage image(size.expandedTo({1, 1}), QImage::Format_RGB32);
  image.fill(Qt::black);
  QPainter painter(&image);
  draw(painter, image.rect());
  return image;
}

}  // namespace

QImage DrawnDisplay(const CSearchEngine& engine, QSize size) {
  return Drawn(size, [&](QPainter& p, const QRect& r) { engine.DrawDisplay(p, r); });
}

QImage DrawnPlayer(const CSearchEngine& engine, QSize size) {
  return Drawn(size, [&](QPainter& p, const QRect& r) { engine.DrawPlayer(p, r); });
}

}  // namespace sifter::app
