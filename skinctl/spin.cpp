/*
 * Steps the number of a buddy edit from presses on two halves of the control. pressedHalf_
 * remembers where the press began until the release, while upperPressed_ and lowerPressed_ tell
 * whether the pointer is still on that half; StepPressedHalf needs both to agree. Layout computes
 * the halves on each resize, and painting and hit testing share them.
 */
#include "skinctl/spin.h"

#include <QMouseEvent>
#include <QPainter>

#include "skinctl/memory_dc.h"
#include "skinctl/num_edit.h"
#include "skinctl/rect_edges.h"
#include "skinctl/skin_colors.h"
#include "skinctl/skin_images.h"

namespace skinctl {

CSpin::CSpin(QWidget* parent) : QWidget(parent) {
  // One timer serves both waits: the press starts it with kRepeatDelayMs, and the first tick
  // shortens it to kRepeatMs, giving steps at 0, 400, 500 and 600 ms.
  QObject::connect(&repeat_, &QTimer::timeout, this, [this] {
    repeat_.setInterval(kRepeatMs);
    StepPressedHalf();
  });
}

void CSpin::SetColors(facekit::ColorRef box, facekit::ColorRef boxPressed,
                      facekit::ColorRef arrow, facekit::ColorRef arrowPressed) {
  box_ = box;
  boxPressed_ = boxPressed;
  arrow_ = arrow;
  arrowPressed_ = arrowPressed;
  update();
}

void CSpin::SetBitmaps(const QImage& skin, const QRect* upperNormal, const QRect* upperPressed,
                       const QRect* lowerNormal, const QRect* lowerPressed) {
  if (!upperNormal && !lowerNormal) {
    mode_ = kDrawn;
    return;
  }
  mode_ = kSkinImages;
  upperNormal_ = CutImage(skin, upperNormal);
  upperPressedImage_ = CutImage(skin, upperPressed);
  lowerNormal_ = CutImage(skin, lowerNormal);
  lowerPressedImage_ = CutImage(skin, lowerPressed);
  update();
}

void CSpin::Step(int delta) {
  if (!buddy_) return;
  // The minus makes the upper half, which passes -1, raise the value: 5 with a step of 0.5 becomes
  // 5.5.
  const float value = buddy_->GetValue() - static_cast<float>(delta) * step_;
  if (!range_ || range_->Holds(value)) buddy_->SetValue(value == 0.0f ? 0.0f : value);  // never "-0"
  if (notice_) notice_();
}

// For a control 20 wide and 30 high the halves meet at y 15; the upper arrow has its tip at (10,
// 3) and its base at y 11, the lower one its base at y 19 and its tip at (10, 27).
void CSpin::Layout() {
  const int l = 0, t = 0, r = width(), b = height();
  upper_ = FromEdges(l, t, r, b / 2);
  lower_ = FromEdges(l, b / 2, r, b);
  upperTriangle_ = QPolygon({QPoint((r - l) / 2 + l, t + 3), QPoint(l + 5, b / 2 - 4),
                             QPoint(r - 5, b / 2 - 4)});
  lowerTriangle_ = QPolygon({QPoint(l + 5, b / 2 + 4), QPoint(r - 5, b / 2 + 4),
                             QPoint((r - l) / 2 + l, b - 3)});
}

void CSpin::resizeEvent(QResizeEvent*) { Layout(); }

void CSpin::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (mode_ == kDrawn) {
    const struct {
      const QRect& half;
      const QPolygon& triangle;
      bool pressed;
    } halves[] = {{upper_, upperTriangle_, upperPressed_}, {lower_, lowerTriangle_, lowerPressed_}};
    for (const auto& h : halves) {
      painter.setPen(Qt::black);
      painter.setBrush(ToQColor(h.pressed ? boxPressed_ : box_));
      painter.drawRect(h.half.adjusted(0, 0, -1, -1));
      const QColor arrow = ToQColor(h.pressed ? arrowPressed_ : arrow_);
      painter.setPen(arrow);
      painter.setBrush(arrow);
      painter.drawPolygon(h.triangle);
    }
    return;
  }
  CMemoryDC dc(painter, rect());
  dc.setPen(ToQColor(kFrameColor));
  dc.setBrush(Qt::NoBrush);
  dc.drawImage(upper_, upperPressed_ ? upperPressedImage_ : upperNormal_);
  dc.drawRect(upper_.adjusted(0, 0, -1, -1));
  dc.drawImage(lower_, lowerPressed_ ? lowerPressedImage_ : lowerNormal_);
  dc.drawRect(lower_.adjusted(0, 0, -1, -1));
}

void CSpin::StepPressedHalf() {
  if (pressedHalf_ == 1 && upperPressed_) Step(-1);
  if (pressedHalf_ == 2 && lowerPressed_) Step(1);
}

void CSpin::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  buttonDown_ = true;
  const int y = event->position().toPoint().y();
  // The flags must be set before StepPressedHalf reads them, or the first step would be lost.
  const bool upper = y >= upper_.top() && y < BottomEdge(upper_);
  pressedHalf_ = upper ? 1 : 2;
  upperPressed_ = upper;
  lowerPressed_ = !upper;
  update();
  StepPressedHalf();
  repeat_.start(kRepeatDelayMs);
}

void CSpin::mouseMoveEvent(QMouseEvent* event) {
  if (!buttonDown_) return;
  const QPoint p = event->position().toPoint();
  // Sliding off the half, or onto its outermost pixels, pauses the stepping while the timer runs
  // on; sliding back resumes it. The other half cannot take over during the same press.
  upperPressed_ = pressedHalf_ == 1 && upper_.adjusted(1, 1, -1, -1).contains(p);
  lowerPressed_ = pressedHalf_ == 2 && lower_.adjusted(1, 1, -1, -1).contains(p);
  update();
}

void CSpin::mouseReleaseEvent(QMouseEvent*) {
  buttonDown_ = upperPressed_ = lowerPressed_ = false;
  pressedHalf_ = 0;
  repeat_.stop();
  update();
}

}  // namespace skinctl
