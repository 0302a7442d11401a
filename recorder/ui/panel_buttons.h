#pragma once
// CPanelButtons: the main window's buttons of a display mode, one skinned
// button widget per button control of the layout (camera buttons blink).
// A new layout keeps the widgets of the controls it still has. The window
// tells the buttons what they show: each takes its state (a marker toggle
// its mark) from the window, except a button the mouse holds, which shows
// its own until the release.
//
// User-interface thread only.

#include <functional>
#include <vector>

#include "recorder/ui/panel_layout.h"
#include "recorder/ui/skin_push_button.h"

class QObject;
class QWidget;

namespace recorder {

class CPanelButtons {
 public:
  struct Button {
    PanelControl control;
    CSkinPushButton* widget;
  };
  using ClickHandler = std::function<void(const PanelControl&, CSkinPushButton&)>;
  using ControlTest = std::function<bool(const PanelControl&)>;

  // The buttons are made in `window`; `activity` watches their events.
  CPanelButtons(QWidget& window, QObject& activity, ClickHandler onClick);

  // The buttons of the layout's button controls.
  void LayOut(const std::vector<PanelControl>& controls);
  // Each button not held takes its look: `pressed` gives its state or
  // mark, `blinking` whether a camera button blinks.
  void Refresh(const ControlTest& pressed, const ControlTest& blinking);
  // A tick of the blink timer.
  void OnBlinkTick();

  // The button drawn with the element, null for none.
  CSkinPushButton* ButtonOf(int element) const;
  const std::vector<Button>& buttons() const { return buttons_; }

 private:
  QWidget& window_;
  QObject& activity_;
  ClickHandler onClick_;
  std::vector<Button> buttons_;
};

}  // namespace recorder
