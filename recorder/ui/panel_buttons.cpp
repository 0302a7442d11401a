/*
 * Matches the window's button widgets to the controls of a new layout and keeps their looks up to
 * date. LayOut reuses a widget whose control is unchanged, makes the missing ones and retires the
 * rest. Refresh, OnBlinkTick and ButtonOf then work on the resulting list, in which no widget
 * pointer is null.
 */
#include "recorder/ui/panel_buttons.h"

#include <QWidget>

#include <algorithm>

namespace recorder {

namespace {

// The element counts too: a function drawn as 13 in one mode and 22 in the other gets a new
// widget.
bool SameControl(const PanelControl& a, const PanelControl& b) {
  return a.role == b.role && a.index == b.index && a.element == b.element;
}

}  // namespace

CPanelButtons::CPanelButtons(QWidget& window, QObject& activity, ClickHandler onClick)
    : window_(window), activity_(activity), onClick_(std::move(onClick)) {}

void CPanelButtons::LayOut(const std::vector<PanelControl>& controls) {
  std::vector<Button> kept;
  for (const PanelControl& control : controls) {
    const int kind = PanelButtonKind(control);
    if (kind < 0) continue;
    const auto old = std::find_if(buttons_.begin(), buttons_.end(), [&](const Button& b) {
      return b.widget != nullptr && SameControl(b.control, control);
    });
    if (old != buttons_.end()) {
      kept.push_back(*old);
      // Null marks the old entry as taken: an equal second control cannot claim the same widget,
      // and the clean-up loop passes it over.
      old->widget = nullptr;
      continue;
    }
    CSkinPushButton* widget = control.role == PanelRole::kCameraButton
                                  ? new CBlinkButton(&window_, kind, control.element)
                                  : new CSkinPushButton(&window_, kind, control.element);
    widget->installEventFilter(&activity_);
    // The control is captured by value because the caller's list need not outlive this call.
    widget->SetOnClick([this, control](CSkinPushButton& button) { onClick_(control, button); });
    kept.push_back({control, widget});
  }
  // A button that goes may be the one whose click laid the window out anew.
  for (const Button& gone : buttons_) {
    if (gone.widget == nullptr) continue;
    gone.widget->hide();
    // Deletion waits for the event loop, so a click handler still running returns to a live
    // button.
    gone.widget->deleteLater();
  }
  buttons_ = std::move(kept);
}

void CPanelButtons::Refresh(const ControlTest& pressed, const ControlTest& blinking) {
  for (const Button& b : buttons_) {
    // Set before the held test, so a camera button under the mouse still starts or stops blinking.
    if (auto* blink = dynamic_cast<CBlinkButton*>(b.widget)) blink->Blink(blinking(b.control));
    if (b.widget->mouseDown()) continue;
    if (b.widget->kind() == CSkinPushButton::kMarkerToggle)
      b.widget->SetMark(pressed(b.control));
    else
      b.widget->SetState(pressed(b.control) ? 1 : 0);
  }
}

void CPanelButtons::OnBlinkTick() {
  for (const Button& b : buttons_)
    if (auto* blink = dynamic_cast<CBlinkButton*>(b.widget)) blink->OnBlinkTick();
}

CSkinPushButton* CPanelButtons::ButtonOf(int element) const {
  for (const Button& b : buttons_)
    if (b.control.element == element) return b.widget;
  return nullptr;
}

}  // namespace recorder
