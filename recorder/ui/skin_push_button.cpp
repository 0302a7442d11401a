/*
 * Turns mouse events into a pressed state and a mark, draws the frame that follows from them, and
 * tells the owner through callbacks. state_ is what shows now, while lastState_ is the settled
 * value from before the press, which a cancelled press returns to. Handlers that can change the
 * look take Frame() first and pass it to Repaint, so an unchanged frame costs no paint.
 */
#include "recorder/ui/skin_push_button.h"

#include <QMouseEvent>
#include <QPainter>

#include "platform/facekit/facekit.h"
#include "recorder/skin_text.h"
#include "recorder/ui/control_hints.h"

namespace recorder {

CSkinPushButton::CSkinPushButton(QWidget* parent, int kind, int element, bool tooltip)
    : QWidget(parent), kind_(kind), tooltip_(tooltip) {
  setCursor(Qt::PointingHandCursor);
  TakeElement(element);
  Show(true);
}

void CSkinPushButton::TakeElement(int element) {
  element_ = element;
  QRect place;
  if (facekit::GetItemRect(element, place)) setGeometry(place);
}

void CSkinPushButton::Show(bool show, int element, int tipText) {
  if (element != 0 && element != element_) TakeElement(element);
  if (tooltip_)
    setToolTip(QString::fromStdString(tipText != 0 ? GetSkinText(tipText)
                                                   : ElementTooltip(element_)));
  shown_ = show;
  setVisible(show);
}

void CSkinPushButton::SetState(int state) {
  const int before = Frame();
  // Both are set, so a later press dragged outside falls back to this value and not to an older
  // one.
  state_ = lastState_ = state != 0 ? 1 : 0;
  Repaint(before);
}

void CSkinPushButton::SetMark(bool mark) {
  const int before = Frame();
  mark_ = mark;
  Repaint(before);
}

// Marked and released gives 3, marked and pressed 2; without the mark the same states give 1 and
// 0.
int CSkinPushButton::Frame() const {
  const bool pressed = state_ != 0;
  if (mark_) return pressed ? 2 : 3;
  return pressed ? 0 : 1;
}

void CSkinPushButton::Repaint(int frameBefore) {
  if (Frame() != frameBefore) update();
}

void CSkinPushButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (!isEnabled()) painter.setOpacity(0.4);  // dimmed over the window behind it
  facekit::DrawItemFrame(element_, painter, rect(), Frame());
}

void CSkinPushButton::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const int before = Frame();
  state_ = 1;
  mouseDown_ = true;
  Repaint(before);
  if (onNotice_) onNotice_(*this, kPressNotice);
}

void CSkinPushButton::mouseMoveEvent(QMouseEvent* event) {
  // Moves count only after a left press on this button, so plain hovering never changes the state.
  if (!mouseDown_) return;
  const int before = Frame();
  if (rect().contains(event->position().toPoint()))
    state_ = 1;
  else
    state_ = kind_ == kPush ? 0 : lastState_;
  Repaint(before);
}

void CSkinPushButton::mouseReleaseEvent(QMouseEvent* event) {
  if (!mouseDown_ || event->button() != Qt::LeftButton) return;
  // Cleared before the callbacks run, so mouseDown() is already false inside them.
  mouseDown_ = false;
  const int before = Frame();
  const bool inside = rect().contains(event->position().toPoint());
  if (!inside) {
    state_ = kind_ == kPush ? 0 : lastState_;
  } else {
    switch (kind_) {
      case kStaysPressed:
        state_ = 1;
        break;
      case kToggle:
        // Works from lastState_ because the press has already set state_ to 1. With lastState_ 1
        // the release gives 0 and frame 1; the next click gives 1 again.
        state_ = lastState_ != 0 ? 0 : 1;
        break;
      case kMarkerToggle:
        mark_ = !mark_;
        state_ = 0;
        break;
      default:
        state_ = 0;
        break;
    }
    // Only a release inside settles a new state; after one outside, lastState_ stays as it was.
    lastState_ = state_;
  }
  Repaint(before);
  if (onNotice_) onNotice_(*this, kReleaseNotice);
  // Runs after the state is settled and the notice sent, so the handler reads the new GetState()
  // and GetMark().
  if (inside && onClick_) onClick_(*this);
}

void CBlinkButton::Blink(bool on) {
  if (on == blinking_) return;
  blinking_ = on;
  // A tick may have left the button hidden, so the visibility last given to Show is put back.
  if (!on) setVisible(shownFlag());
}

void CBlinkButton::OnBlinkTick() {
  // Goes round Show, so shown_ keeps the owner's wish while the button flickers.
  if (blinking_) setHidden(!isHidden());
}

}  // namespace recorder
