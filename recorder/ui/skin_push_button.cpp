#include "recorder/ui/skin_push_button.h"

namespace recorder {

void CSkinPushButton::Press() {
  state_ = 1;
  mouseDown_ = true;
}

void CSkinPushButton::Move(bool inside) {
  if (!mouseDown_) return;
  if (inside)
    state_ = 1;
  else
    state_ = kind_ == kPush ? 0 : lastState_;
}

bool CSkinPushButton::Release(bool inside) {
  if (!mouseDown_) return false;
  mouseDown_ = false;
  if (!inside) {
    state_ = kind_ == kPush ? 0 : lastState_;
    return false;
  }
  switch (kind_) {
    case kStaysPressed:
      state_ = 1;
      break;
    case kToggle:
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
  lastState_ = state_;
  return true;
}

int CSkinPushButton::Frame() const {
  const bool pressed = state_ != 0;
  if (mark_) return pressed ? 2 : 3;
  return pressed ? 0 : 1;
}

void CHeldButton::Press(int control, int kind) {
  control_ = control;
  button_ = CSkinPushButton(kind);
  if (control != 0) button_.Press();
}

bool CHeldButton::Move(bool inside) {
  if (control_ == 0) return false;
  const int before = button_.Frame();
  button_.Move(inside);
  return button_.Frame() != before;
}

int CHeldButton::Release(bool inside, bool* clicked) {
  const int control = control_;
  control_ = 0;
  *clicked = control != 0 && button_.Release(inside);
  return control;
}

}  // namespace recorder
