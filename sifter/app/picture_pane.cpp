/*
 * Paints the search picture and turns left drags into search areas. A press sets the anchor, moves
 * push the corner on, and a release or leaving the pane goes through EndDrag, which adds the area
 * if DraggedArea accepts it. Paint does all the drawing for both the screen and Render, so the two
 * agree.
 */
#include "sifter/app/picture_pane.h"

#include <QMouseEvent>
#include <QPainter>

#include "platform/win/paths.h"

namespace sifter::app {
namespace {

QSize EvenSize(QSize size) { return {size.width() + size.width() % 2, size.height() + size.height() % 2}; }

const QColor kAreaColour(0, 0, 255);
const QColor kBandColour(192, 192, 192);

}  // namespace

std::optional<QRect> DraggedArea(QPoint anchor, QPoint corner) {
  if (corner.x() <= anchor.x() || corner.y() <= anchor.y()) return std::nullopt;
  return QRect(anchor, corner);
}

CPicturePane::CPicturePane(QSize size, QWidget* parent) : QWidget(parent) {
  setFixedSize(EvenSize(size));
  setMouseTracking(true);
  const QImage logo((win::ProgramFolder() / "logo.bmp").c_str());
  // The copy is exactly 320 x 240: a larger logo is cropped and a smaller one padded.
  if (!logo.isNull()) logo_ = logo.copy(0, 0, 320, 240);
}

void CPicturePane::SetPicture(QImage picture) {
  picture_ = std::move(picture);
  update();
}

void CPicturePane::ClearPicture() {
  picture_ = {};
  update();
}

void CPicturePane::SetDrawingAllowed(bool allowed) {
  drawingAllowed_ = allowed;
  // A drag under way is dropped without adding its area.
  if (!allowed && dragging_) {
    dragging_ = false;
    update();
  }
}

void CPicturePane::ClearAreas() {
  areas_.clear();
  update();
}

void CPicturePane::Paint(QPainter& painter) const {
  const QRect whole = rect();
  if (!picture_.isNull())
    painter.drawImage(whole, picture_);
  else if (!logo_.isNull())
    painter.drawImage(whole, logo_);
  else
    painter.fillRect(whole, Qt::black);
  if (!picture_.isNull()) {
    painter.setPen(QPen(kAreaColour, 1, Qt::SolidLine));
    // A one-pixel outline covers one column and row more than the rectangle's size. An area from
    // 10 to 20 is 11 wide; drawn as 10 wide, its outline covers columns 10 to 20.
    for (const QRect& area : areas_) painter.drawRect(area.adjusted(0, 0, -1, -1));
  }
  if (dragging_) {
    if (const std::optional<QRect> band = DraggedArea(anchor_, corner_)) {
      painter.setPen(QPen(kBandColour, 1, Qt::DotLine));
      painter.drawRect(band->adjusted(0, 0, -1, -1));
    }
  }
  painter.setPen(QPen(Qt::black, 1));
  painter.drawRect(whole.adjusted(0, 0, -1, -1));
}

void CPicturePane::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  Paint(painter);
}

QImage CPicturePane::Render() const {
  QImage image(size(), QImage::Format_RGB32);
  QPainter painter(&image);
  Paint(painter);
  return image;
}

void CPicturePane::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  if (!drawingAllowed_ || !rect().contains(event->position().toPoint())) return;
  dragging_ = true;
  // With both points equal, a click without a move yields no area.
  anchor_ = corner_ = event->position().toPoint();
}

void CPicturePane::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (at.x() > anchor_.x() && at.y() > anchor_.y() && rect().contains(at)) setCursor(Qt::CrossCursor);
  else unsetCursor();
  if (!dragging_) return;
  if (at.x() >= width() || at.y() >= height()) {
    // Past the right or bottom edge the drag ends at the last corner inside the pane.
    EndDrag(corner_);
    return;
  }
  if (at.x() > anchor_.x() && at.y() > anchor_.y()) {
    corner_ = at;
    update();
  }
}

void CPicturePane::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !dragging_) return;
  const QPoint at = event->position().toPoint();
  if (!rect().contains(at)) {
    EndDrag(corner_);
    return;
  }
  // A release left of or above the anchor is passed on too; DraggedArea turns it down.
  EndDrag(at);
}

void CPicturePane::EndDrag(QPoint at) {
  dragging_ = false;
  if (const std::optional<QRect> area = DraggedArea(anchor_, at)) areas_.push_back(*area);
  update();
}

}  // namespace sifter::app
