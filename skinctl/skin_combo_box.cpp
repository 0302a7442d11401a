/*
 * Paints the closed face of a drop-down list itself and leaves the list and the choosing to
 * QComboBox. The setters and the mouse and enable events store state, and paintEvent turns that
 * state into frame, background, text and arrow. The mouse handlers change the pressed flag before
 * passing the event on, so the base class still opens the list.
 */
#include "skinctl/skin_combo_box.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>

#include "skinctl/dialog_items.h"
#include "skinctl/rect_edges.h"
#include "skinctl/skin_colors.h"
#include "skinctl/skin_images.h"

namespace skinctl {

CSkinComboBox::CSkinComboBox(QWidget* parent) : QComboBox(parent) { setEditable(false); }

void CSkinComboBox::Create(const QRect& rect, QWidget* parent, int controlId) {
  setParent(parent);
  setGeometry(rect);
  SetControlId(*this, controlId);
  // Giving a widget a new parent hides it in Qt, so it has to be shown again.
  show();
}

bool CSkinComboBox::SetBitmaps(const QImage& skin, const QRect* normal, const QRect* pressed,
                               const QRect* mask) {
  if (!normal) {
    // The mode alone decides what is drawn: images cut earlier stay stored but are no longer used.
    mode_ = kNoNormalImage;
    return false;
  }
  normal_ = CutImage(skin, normal);
  pressedImage_ = pressed ? CutImage(skin, pressed) : normal_;
  mask_ = CutImage(skin, mask);
  mode_ = kSkinImages;
  return true;
}

bool CSkinComboBox::SetFrame(facekit::ColorRef color, int width) {
  if (width < 0 || width > 3) return false;
  frameColor_ = color;
  frameWidth_ = width;
  update();
  return true;
}

QRect CSkinComboBox::ArrowRect() const {
  const int right = width();
  // With a width of 100 the edges are 83, 1, 100 and 23.
  return FromEdges(right - 17, 1, right, 23);
}

void CSkinComboBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect face(0, 0, width(), kFaceHeight);
  painter.setPen(QPen(ToQColor(frameColor_), frameWidth_));
  painter.setBrush(Qt::white);
  painter.drawRect(face.adjusted(0, 0, -1, -1));
  // The fill starts one pixel inside the face, so it also covers what a wider pen drew further in.
  painter.fillRect(face.adjusted(1, 1, -1, -1), ToQColor(backColor_));
  painter.setPen(Qt::black);
  painter.drawText(QPoint(5, 4 + painter.fontMetrics().ascent()), currentText());
  const QRect arrow = ArrowRect();
  if (mode_ == kSkinImages)
    DrawArrowImage(painter, arrow);
  else
    DrawArrowBox(painter, arrow);
}

void CSkinComboBox::DrawArrowImage(QPainter& painter, const QRect& arrow) {
  const QImage& image = pressed_ ? pressedImage_ : normal_;
  if (image.isNull()) return;
  if (mask_.isNull())
    painter.drawImage(arrow, image);
  else
    painter.drawImage(arrow.topLeft(), Masked(image, mask_, arrow.size()));
}

void CSkinComboBox::DrawArrowBox(QPainter& painter, const QRect& arrow) {
  painter.setPen(QPen(ToQColor(frameColor_), frameWidth_));
  painter.setBrush(Qt::white);
  painter.drawRect(arrow.adjusted(0, 0, -1, -1));
  painter.fillRect(arrow.adjusted(1, 1, -1, -1),
                   ToQColor(pressed_ ? pressedArrowColor_ : arrowColor_));
  const int left = arrow.left(), top = arrow.top();
  const int right = RightEdge(arrow), bottom = BottomEdge(arrow);
  // For arrow edges 83, 1, 100, 23 the corners are (86, 7) and (97, 7) and the tip is (91, 17),
  // since 17 / 2 gives 8.
  const QPolygon triangle({QPoint(left + 3, top + 6), QPoint(right - 3, top + 6),
                           QPoint((right - left) / 2 + left, bottom - 6)});
  painter.setPen(Qt::black);
  painter.setBrush(Qt::black);
  painter.drawPolygon(triangle);
}

void CSkinComboBox::changeEvent(QEvent* event) {
  QComboBox::changeEvent(event);
  if (event->type() != QEvent::EnabledChange) return;
  // A COLORREF keeps red in its low byte, so 0xCBA8A0 is red 160, green 168, blue 203.
  backColor_ = isEnabled() ? 0xFFFFFF : kDisabledBack;
  update();
}

void CSkinComboBox::mousePressEvent(QMouseEvent* event) {
  const int y = event->position().toPoint().y();
  const QRect arrow = ArrowRect();
  // Only the height counts: a press on the text in rows 1 to 22 shows the arrow pressed too.
  if (y >= arrow.top() && y < BottomEdge(arrow)) pressed_ = true;
  update();
  QComboBox::mousePressEvent(event);
}

void CSkinComboBox::mouseReleaseEvent(QMouseEvent* event) {
  pressed_ = false;
  update();
  QComboBox::mouseReleaseEvent(event);
}

}  // namespace skinctl
