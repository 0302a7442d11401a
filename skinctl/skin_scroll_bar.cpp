/*
 * Turns presses, drags and held buttons into scrolling of a ScrollOwner and paints the bar around
 * thumb_, the thumb's start in pixels along the axis. Step passes a step to the owner, then
 * SyncToOwner recomputes thumb_ from the owner's limit and position. A drag runs the other way:
 * thumb_ follows the pointer and ScrollOwnerToThumb scrolls the owner to match. A press outside
 * the thumb sets a held flag, which OnDelay and OnRepeat consult until the release clears it.
 */
#include "skinctl/skin_scroll_bar.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPainter>

#include "skinctl/dialog_items.h"
#include "skinctl/memory_dc.h"
#include "skinctl/scroll_geometry.h"
#include "skinctl/skin_colors.h"

namespace skinctl {

CSkinScrollBar::CSkinScrollBar(QWidget* parent) : QWidget(parent) {
  // Moves must arrive with no button down, or mouseMoveEvent could not notice the pointer coming
  // over the thumb.
  setMouseTracking(true);
  delay_.setSingleShot(true);
  delay_.setInterval(kDelayMs);
  repeat_.setInterval(kRepeatMs);
  hover_.setInterval(kHoverMs);
  QObject::connect(&delay_, &QTimer::timeout, this, [this] { OnDelay(); });
  QObject::connect(&repeat_, &QTimer::timeout, this, [this] { OnRepeat(); });
  QObject::connect(&hover_, &QTimer::timeout, this, [this] { OnHover(); });
}

bool CSkinScrollBar::Create(int style, const QRect& rect, QWidget* parent, ScrollOwner* owner,
                            const QImage& firstArrow, const QImage& secondArrow,
                            const QImage& thumb, const QImage& track) {
  if (!parent) return false;
  setParent(parent);
  setGeometry(rect);
  SetControlId(*this, 0xFFFF);
  setAttribute(Qt::WA_OpaquePaintEvent);
  horizontal_ = (style & kVerticalStyle) == 0;
  owner_ = owner;
  firstArrow_ = firstArrow;
  secondArrow_ = secondArrow;
  thumbImage_ = thumb;
  track_ = track;
  if (style & 0x10000000) show();  // WS_VISIBLE
  return true;
}

QRect CSkinScrollBar::Span(int from, int length) const {
  return horizontal_ ? QRect(from, 0, length, height()) : QRect(0, from, width(), length);
}

QRect CSkinScrollBar::ThumbRect() const { return Span(thumb_, kArrowLength); }

void CSkinScrollBar::SyncToOwner() {
  if (owner_)
    thumb_ = ThumbPosition(Length(), owner_->ScrollLimit(Axis()), owner_->ScrollPosition(Axis()));
  repaint();
}

void CSkinScrollBar::Step(ScrollOwner::Step step) {
  if (owner_) owner_->ScrollStep(Axis(), step);
  SyncToOwner();
}

void CSkinScrollBar::paintEvent(QPaintEvent*) {
  QPainter screen(this);
  CMemoryDC dc(screen, rect());
  const QColor frame = ToQColor(kFrameColor);
  dc.setPen(frame);
  dc.setBrush(Qt::NoBrush);
  const QRect first = FirstArrow(), second = SecondArrow();
  dc.drawImage(first, firstArrow_);
  dc.drawRect(first.adjusted(0, 0, -1, -1));
  // The two track pieces meet 12 pixels past the thumb's start (at 37 for a thumb at 25), so the
  // thumb is drawn after them to cover the joint.
  const int centre = thumb_ + 12;
  dc.drawImage(Span(kArrowLength, centre - kArrowLength), track_);
  dc.drawImage(Span(centre, Length() - kArrowLength - centre), track_);
  dc.drawImage(second, secondArrow_);
  dc.drawRect(second.adjusted(0, 0, -1, -1));
  dc.drawImage(ThumbRect(), thumbImage_);
  dc.drawRect(rect().adjusted(0, 0, -1, -1));
}

void CSkinScrollBar::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPoint p = event->position().toPoint();
  if (ThumbRect().contains(p)) {
    dragging_ = true;
  } else if (SecondArrow().contains(p)) {
    secondHeld_ = true;
    delay_.start();
  } else if (FirstArrow().contains(p)) {
    firstHeld_ = true;
    delay_.start();
  } else {
    trackHeld_ = true;
    delay_.start();
    trackPress_ = Along(p);
    const bool forward = trackPress_ > thumb_;
    trackDirection_ = forward ? 1 : 2;
    if (horizontal_)
      Step(forward ? ScrollOwner::kLineForward : ScrollOwner::kLineBack);
    else
      Step(forward ? ScrollOwner::kPageForward : ScrollOwner::kPageBack);
  }
}

// A release leaves delay_ running, so this can still fire after a short click; the cleared flags
// then keep the repeat from starting.
void CSkinScrollBar::OnDelay() {
  if (firstHeld_ || secondHeld_ || trackHeld_) repeat_.start();
}

void CSkinScrollBar::OnRepeat() {
  if (firstHeld_) Step(ScrollOwner::kLineBack);
  if (secondHeld_) Step(ScrollOwner::kLineForward);
  if (!trackHeld_) return;
  const auto forward = horizontal_ ? ScrollOwner::kLineForward : ScrollOwner::kPageForward;
  const auto back = horizontal_ ? ScrollOwner::kLineBack : ScrollOwner::kPageBack;
  // Each Step moves thumb_, so the side of the press is tested anew against the direction chosen
  // at the press. With a press at 100 and the thumb going 60, 80, 100, the third test fails and
  // the repeat ends instead of swinging back.
  if (trackPress_ > thumb_ && trackDirection_ == 1)
    Step(forward);
  else if (trackPress_ <= thumb_ && trackDirection_ == 2)
    Step(back);
  else
    repeat_.stop();  // the thumb has reached the press
}

// Polls the cursor because a pointer that leaves the whole bar sends it no further move events.
void CSkinScrollBar::OnHover() {
  if (ThumbRect().contains(mapFromGlobal(QCursor::pos()))) return;
  overThumb_ = false;
  hover_.stop();
  update();
}

void CSkinScrollBar::StartHover() {
  update();
  hover_.start();
}

// ScrollBy takes a difference, so the owner's position is subtracted: target 40 from position 30
// scrolls by 10.
void CSkinScrollBar::ScrollOwnerToThumb() {
  thumb_ = ClampThumb(Length(), thumb_);
  if (!owner_) return;
  const int target = ScrollTargetOfThumb(Length(), owner_->ScrollLimit(Axis()), thumb_);
  owner_->ScrollBy(Axis(), target - owner_->ScrollPosition(Axis()));
}

void CSkinScrollBar::mouseMoveEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  const bool over = ThumbRect().contains(p);
  const bool changed = over != overThumb_;
  overThumb_ = over;
  if (dragging_) moved_ = true;
  if (moved_) {
    // Centres the thumb on the pointer: a pointer at 80 gives 68, clamped afterwards. As moved_
    // needs a move, a mere press on the thumb does not shift it.
    thumb_ = Along(p) - 12;
    ScrollOwnerToThumb();
    repaint();
  }
  if (changed) StartHover();
}

void CSkinScrollBar::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // Comes before the hit tests so that they see the thumb where the owner's position puts it, not
  // where a drag left it.
  SyncToOwner();
  repeat_.stop();
  const QPoint p = event->position().toPoint();
  if (FirstArrow().contains(p)) {
    Step(ScrollOwner::kLineBack);
  } else if (SecondArrow().contains(p)) {
    Step(ScrollOwner::kLineForward);
  } else if (ThumbRect().contains(p)) {
    overThumb_ = true;
    StartHover();
  }
  firstHeld_ = secondHeld_ = trackHeld_ = dragging_ = moved_ = false;
  trackPress_ = 0;
  trackDirection_ = 0;
}

}  // namespace skinctl
