/*
 * Draws the dome set-up panel from skin items and turns mouse presses and releases into calls on
 * the model. A press marks the control as held and, for a speed button, starts the tick timer;
 * presets, set-up and working modes change on the release. Speeds are stepped in the model while
 * the timer runs and handed to the PTZ operations when the button is let go. Painting asks the
 * model afresh through Enabled and Marked, which is why the handlers here end with update().
 */
#include "recorder/ui/dome_setup_panel.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimerEvent>

#include <array>
#include <utility>

#include "platform/facekit/facekit.h"
#include "platform/win/message_box.h"
#include "platform/win/systime.h"
#include "recorder/ui/ptz_panel_items.h"

namespace recorder {

namespace {

// Relies on the Control values having no gaps: 1080 + 30 is kLensLabel. The list serves both
// painting and the mouse's hit test, so a control added to the enum needs the count of 31 raised
// too.
constexpr std::array<int, 31> kControls = [] {
  std::array<int, 31> controls{};
  for (int i = 0; i < 31; ++i) controls[static_cast<size_t>(i)] = CDomeSetupPanel::kPreset1 + i;
  return controls;
}();  // 1080-1110: presets, speeds, set-up and working modes, the two speed labels

// kNone also serves as the test for "not a speed button" in PressControl and ReleaseControl.
DomeSpeeds::Button SpeedButton(int control) {
  switch (control) {
    case CDomeSetupPanel::kPanTiltDown: return DomeSpeeds::kPanTiltDown;
    case CDomeSetupPanel::kPanTiltUp: return DomeSpeeds::kPanTiltUp;
    case CDomeSetupPanel::kLensDown: return DomeSpeeds::kLensDown;
    case CDomeSetupPanel::kLensUp: return DomeSpeeds::kLensUp;
    default: return DomeSpeeds::kNone;
  }
}

CDomeSetupModel::Prompts MessageBoxes(std::function<std::string(int)> skinText) {
  return {.ask = [skinText](int text) {
            // Any answer but No counts as a yes. Each function holds its own copy of skinText, so
            // none depends on the parameter's lifetime.
            return win::MessageBox(skinText(text), "DVR", win::MB_YESNO) != win::IDNO;
          },
          .inform = [skinText](int text) { win::MessageBox(skinText(text), "DVR", win::MB_OK); },
          .wait = [](int ms) { win::Sleep(ms); }};
}

}  // namespace

CDomeSetupPanel::CDomeSetupPanel(IPtzOperations& ops, CPtzPanelModel& panel,
                                 std::function<std::string(int)> skinText, QWidget* parent)
    : CDomeSetupPanel(ops, panel, MessageBoxes(std::move(skinText)), parent) {}

CDomeSetupPanel::CDomeSetupPanel(IPtzOperations& ops, CPtzPanelModel& panel,
                                 CDomeSetupModel::Prompts prompts, QWidget* parent)
    : QWidget(parent), ops_(ops), model_(ops, panel, std::move(prompts)) {
  setObjectName("DomeSetupPanel");
  PlaceAt(*this, kElement);
  hide();
}

void CDomeSetupPanel::ShowFor() {
  // Loaded before show(), so that the first paint already has the stored presets.
  model_.Load();
  show();
  raise();
  update();
}

// Presets are asked one by one, while the three working modes share one answer. Speed and set-up
// buttons are enabled at all times and the two labels never, which keeps a click on a label from
// becoming a press.
bool CDomeSetupPanel::Enabled(int control) const {
  if (control >= kPreset1 && control <= kPreset20) return model_.PresetEnabled(control - kPreset1);
  if (control >= kAutoScan && control <= kTour) return model_.WorkEnabled();
  return control != kPanTiltLabel && control != kLensLabel;
}

bool CDomeSetupPanel::Marked(int control) const {
  if (control >= kPreset1 && control <= kPreset20) return model_.PresetMarked(control - kPreset1);
  switch (control) {
    case kPtzSetup: return model_.setup() == CDomeSetupModel::kPtzSetup;
    case kCameraMenu: return model_.setup() == CDomeSetupModel::kCameraMenu;
    case kAutoScan: return model_.work() == CDomeSetupModel::kAutoScan;
    case kPresetMode: return model_.work() == CDomeSetupModel::kPresetMode;
    case kTour: return model_.work() == CDomeSetupModel::kTourMode;
    default: return false;
  }
}

void CDomeSetupPanel::PressControl(int control) {
  // A refused control is not stored in pressed_, so the mouse release that follows has nothing to
  // act on.
  if (!Enabled(control)) return;
  pressed_ = control;
  if (const DomeSpeeds::Button button = SpeedButton(control); button != DomeSpeeds::kNone) {
    model_.speeds().Hold(button);
    ticks_.start(kTickMs, this);
  }
  update();
}

// Does not look at Enabled again and acts on the control it is given. mouseReleaseEvent passes the
// one held, so the release counts even when the pointer has left the button.
void CDomeSetupPanel::ReleaseControl(int control) {
  pressed_ = 0;
  if (SpeedButton(control) != DomeSpeeds::kNone) {
    // The ticks stop before the speeds are sent, so the values sent are the last ones stepped.
    ticks_.stop();
    model_.speeds().Release(ops_);
  } else if (control >= kPreset1 && control <= kPreset20) {
    model_.PressPreset(control - kPreset1);
  } else if (control == kPtzSetup || control == kCameraMenu) {
    model_.ToggleSetup(control == kPtzSetup ? CDomeSetupModel::kPtzSetup
                                            : CDomeSetupModel::kCameraMenu);
  } else if (control >= kAutoScan && control <= kTour) {
    // Maps kAutoScan to 1, kPresetMode to 2 and kTour to 1108 - 1106 + 1 = 3, so WorkMode must
    // number its modes in the order of the controls.
    model_.ToggleWork(static_cast<CDomeSetupModel::WorkMode>(control - kAutoScan + 1));
  }
  update();
}

void CDomeSetupPanel::timerEvent(QTimerEvent* event) {
  if (event->timerId() != ticks_.timerId()) return QWidget::timerEvent(event);
  model_.speeds().Tick();
  update();
}

void CDomeSetupPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  DrawBackground(*this, painter, kElement);
  for (int control : kControls) {
    if (control == kPanTiltLabel || control == kLensLabel) continue;
    painter.setOpacity(Enabled(control) ? 1.0 : 0.45);
    // Control 1080 is drawn as skin item 3080. One that is not enabled has been faded to 0.45 by
    // the line above.
    DrawButton(painter, control + kItemOffset, control == pressed_, Marked(control));
  }
  // The last button drawn may have left the painter faded, and the labels are to be drawn in full.
  painter.setOpacity(1.0);
  const std::pair<int, int> labels[] = {{kPanTiltLabel, model_.speeds().panTilt()},
                                        {kLensLabel, model_.speeds().lens()}};
  for (const auto& [control, value] : labels) {
    facekit::DrawItem(control + kItemOffset, painter, facekit::Look::Normal);
    facekit::DrawItemText(control + kItemOffset, painter, std::to_string(value));
  }
}

void CDomeSetupPanel::mousePressEvent(QMouseEvent* event) {
  if (const int control = ControlAt(kControls, event->position().toPoint(), kItemOffset))
    PressControl(control);
}

void CDomeSetupPanel::mouseReleaseEvent(QMouseEvent*) {
  if (pressed_ != 0) ReleaseControl(pressed_);
}

}  // namespace recorder
