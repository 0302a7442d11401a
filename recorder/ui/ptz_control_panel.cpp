/*
 * Draws the PTZ panel and its preset pad from skin items and turns mouse input into calls on the
 * panel model. Camera changes and preset commands go through SelectCamera, which also keeps the
 * pad, the dome panel and the owner window in step. Pad and dome panel are made on first need and
 * then only shown or hidden. Painting and hit testing share ShownControls, so a control left out
 * can be neither seen nor pressed.
 */
#include "recorder/ui/ptz_control_panel.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

#include "platform/facekit/facekit.h"
#include "platform/win/message_box.h"
#include "recorder/recorder_core.h"
#include "recorder/recorder_messages.h"
#include "recorder/ui/panel_keys.h"
#include "recorder/ui/ptz_panel_items.h"

namespace recorder {

namespace {

constexpr int kAllControls[] = {
    kPtzPanelPtz, kPtzPanelImage, kPtzCamPrev, kPtzCamNext, 1064, 1065, 1066, 1067, 1068, 1069,
    1070, 1071, kPtzZoomIn, kPtzZoomOut, kPtzFocusPlus, kPtzFocusMinus, kPtzAuto, kPtzTour,
    kPtzPreset, kPtzOut1, kPtzOut2, 1072, 1073, 1074, kPtzAux4, kPtzAux5, kPtzSpeedUp,
    kPtzSpeedDown,
};

constexpr int kPadControls[] = {1060, 1061, 1062, 1063, 1064, 1065, 1066, 1067,
                                1068, 1069, 1100, 1101, 1102};

}  // namespace

CPresetPad::CPresetPad(CPtzControlPanel& panel, QWidget* parent) : QWidget(parent), panel_(panel) {
  setObjectName("PresetPad");
  PlaceAt(*this, kElement);
  hide();
}

void CPresetPad::Click(int control) {
  // Relies on the ids of digits 1 to 9 running upwards from kDigit1: the one two past it enters 3.
  if (control >= kDigit1 && control < kDigit0) {
    number_.Digit(control - kDigit1 + 1);
  } else if (control == kDigit0) {
    number_.Digit(0);
  } else if (control == kGoTo && number_.value() != 0) {
    // Presets count from 0 inside, so a typed 5 is sent as 4. A value of 0 stands for nothing
    // typed and disables both commands. Going to a preset clears the number; saving keeps it.
    panel_.GoToPreset(number_.value() - 1, panel_.model().camera());
    number_.Clear();
  } else if (control == kSave && number_.value() != 0) {
    panel_.SavePreset(number_.value() - 1, panel_.model().camera());
  }
  update();
}

void CPresetPad::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  DrawBackground(*this, painter, kElement);
  for (int control : kPadControls) DrawButton(painter, control + kItemOffset, false, false);
  facekit::DrawItem(2103, painter, facekit::Look::Normal);
  facekit::DrawItemText(2103, painter, number_.value() == 0 ? "" : std::to_string(number_.value()));
}

void CPresetPad::mouseReleaseEvent(QMouseEvent* event) {
  // The pad acts on release alone, on the control under the pointer then, wherever the button went
  // down. The offset must equal the one used for drawing.
  if (const int control = ControlAt(kPadControls, event->position().toPoint(), kItemOffset))
    Click(control);
}

void CPresetPad::keyPressEvent(QKeyEvent* event) {
  if (FilterDialogKeys(*event)) return;
  QWidget::keyPressEvent(event);
}

CPtzControlPanel::CPtzControlPanel(CRecorderCore& core, int cameraCount, QWidget* parent)
    : QWidget(parent),
      core_(core),
      model_(core.ptz(), cameraCount),
      confirm_([](const std::string& question) {
        return win::MessageBox(question, "DVR", win::MB_YESNO) != win::IDNO;
      }) {
  setObjectName("PtzControlPanel");
  PlaceAt(*this, kElement);
  hide();
}

// ShowPanel can hide the panel without closing the model; this closes it at the latest.
CPtzControlPanel::~CPtzControlPanel() { model_.Close(); }

void CPtzControlPanel::SelectCamera(int camera, bool open) {
  // Read before the model moves on; the comparisons with it below tell a new camera from a
  // repeated call.
  const int before = model_.openCamera();
  const CPtzPanelModel::Layout& layout = model_.SelectCamera(camera, open);
  if (open && layout.message == CPtzPanelModel::kTextPortFailed && before != camera) {
    const std::string text = std::to_string(camera + 1) + " " + core_.GetSkinText(layout.message);
    // The text counts cameras from 1 and the mask from bit 0: camera 2 logs "3" with mask 4. A
    // camera outside 0 to 31 gets mask 0, which keeps the shift valid.
    core_.Log(1, camera >= 0 && camera < 32 ? 1u << camera : 0, 0, text);
  }
  if (!layout.preset && pad_) pad_->hide();
  if (open && layout.dome) {
    if (!dome_) {
      dome_ = std::make_unique<CDomeSetupPanel>(
          core_.ptz(), model_, [this](int text) { return core_.GetSkinText(text); }, parentWidget());
    }
    // A dome panel already up for the same camera is left alone, so repeated selections do not
    // start it anew. While this panel is hidden the dome panel is only made; ShowPanel shows it
    // later.
    if (isVisible() && (!dome_->isVisible() || before != camera)) dome_->ShowFor();
  } else if (open && dome_) {
    dome_->hide();
  }
  // Sends the camera the model settled on, and does so on each call, even when the camera stayed
  // the same.
  core_.engine().NotifyOwner(WM_CAMERA_SELECTED, static_cast<uintptr_t>(model_.camera()), 0);
  update();
}

int CPtzControlPanel::GoToPreset(int preset, int camera) {
  // The camera is selected and opened first, since that may create the dome panel whose work mode
  // is then left before the preset runs.
  SelectCamera(camera, true);
  if (dome_) dome_->model().LeaveWork();
  return model_.GoToPreset(preset, camera);
}

int CPtzControlPanel::SavePreset(int preset, int camera) {
  // Asked before anything else, so a refusal changes neither the camera nor the dome panel. The
  // model is still called with the answer and supplies the result.
  const bool yes = confirm_(core_.GetSkinText(CPtzPanelModel::kTextConfirmSave));
  if (yes) SelectCamera(camera, true);
  if (yes && dome_) dome_->model().LeaveWork();
  return model_.SavePreset(preset, camera, yes);
}

void CPtzControlPanel::ShowPanel(bool show, bool close) {
  setVisible(show);
  if (show) raise();
  // Pad and dome panel are children of this panel's parent, so hiding this panel does not hide
  // them with it.
  if (!show && pad_) pad_->hide();
  if (!show && dome_) dome_->hide();
  if (show && dome_ && model_.layout().dome && !dome_->isVisible()) dome_->ShowFor();
  // The close flag counts only when hiding.
  if (!show && close) model_.Close();
}

void CPtzControlPanel::ShowIoState(int kind, int bits) {
  // A report that arrives while the panel is hidden is dropped, not kept for the next showing.
  if (!isVisible()) return;
  model_.ShowIoState(kind, bits);
  update();
}

std::vector<int> CPtzControlPanel::ShownControls() const {
  const CPtzPanelModel::Layout& l = model_.layout();
  std::vector<int> shown;
  for (int control : kAllControls) {
    if (control == kPtzPreset && !l.preset) continue;
    if (control == kPtzTour && !l.tour) continue;
    if (control == kPtzAux4 && !l.aux4) continue;
    if (control == kPtzAux5 && !l.aux5) continue;
    if ((control == kPtzSpeedUp || control == kPtzSpeedDown) && !l.speed) continue;
    // Outputs belong to network cameras with outputs of their own.
    if (control == kPtzOut1 && l.outputs < 1) continue;
    // With one output of its own a camera shows kPtzOut1 but not kPtzOut2.
    if (control == kPtzOut2 && l.outputs < 2) continue;
    shown.push_back(control);
  }
  return shown;
}

// A message number other than 0 takes the place of the protocol name.
std::string CPtzControlPanel::messageText() const {
  const CPtzPanelModel::Layout& l = model_.layout();
  return l.message != 0 ? core_.GetSkinText(l.message) : l.protocol;
}

// Tells whether a control is drawn as switched on, apart from being held down. Bit 0 of the output
// mask belongs to kPtzOut1 and bit 1 to kPtzOut2, so a mask of 2 marks only the second.
bool CPtzControlPanel::Marked(int control) const {
  if (control == kPtzPanelPtz) return true;
  if (control == kPtzAuto) return model_.autoScan();
  if (control == kPtzTour) return model_.tour();
  if (control == kPtzPreset) return pad_ && pad_->isVisible();
  if (control == kPtzOut1 || control == kPtzOut2)
    return (model_.outputMask() & (control == kPtzOut1 ? 1 : 2)) != 0;
  if (const int n = AuxButtonNumber(control)) return model_.aux(n);
  return false;
}

void CPtzControlPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  DrawBackground(*this, painter, kElement);
  for (int control : ShownControls()) DrawButton(painter, control, control == pressed_, Marked(control));
  const int camera = model_.camera();
  facekit::DrawItem(kCameraLabel, painter, facekit::Look::Normal);
  facekit::DrawItemText(kCameraLabel, painter, camera < 0 ? "" : std::to_string(camera + 1));
  if (model_.layout().speed) {
    facekit::DrawItem(kSpeedLabel, painter, facekit::Look::Normal);
    facekit::DrawItemText(kSpeedLabel, painter, std::to_string(model_.speedLevel()));
  }
  // Input lamps follow the mask bit by bit: the third uses kInput1 + 2 and bit value 4.
  for (int i = 0; i < model_.layout().inputs; ++i)
    DrawButton(painter, kInput1 + i, false, (model_.inputMask() & (1 << i)) != 0);
  facekit::DrawItem(kMessageLabel, painter, facekit::Look::Normal);
  facekit::DrawItemText(kMessageLabel, painter, messageText());
}

void CPtzControlPanel::PressControl(int control) {
  pressed_ = control;
  model_.Press(control);
  update();
}

void CPtzControlPanel::ReleaseControl(int control) {
  pressed_ = 0;
  // Held buttons started their action in PressControl and end it here; the others act only now, on
  // release.
  if (HeldButtonCode(control)) {
    model_.Release(control);
  } else if (control == kPtzPreset) {
    TogglePad();
  } else if (control == kPtzPanelImage) {
    if (onImage_) onImage_();
  } else {
    const int before = model_.camera();
    model_.Click(control);
    // A click may step the model to another camera; SelectCamera then does the rest: opening it,
    // adjusting pad and dome panel, and telling the owner.
    if (model_.camera() != before) SelectCamera(model_.camera(), true);
  }
  update();
}

void CPtzControlPanel::TogglePad() {
  if (!pad_) pad_ = std::make_unique<CPresetPad>(*this, parentWidget());
  pad_->setVisible(!pad_->isVisible());
  if (pad_->isVisible()) pad_->raise();
}

void CPtzControlPanel::mousePressEvent(QMouseEvent* event) {
  const std::vector<int> shown = ShownControls();
  if (const int control = ControlAt(shown, event->position().toPoint(), 0)) PressControl(control);
}

void CPtzControlPanel::mouseReleaseEvent(QMouseEvent*) {
  // Releases the control that was pressed, not the one under the pointer, so a held button gets
  // its Release even when the mouse has slid off it.
  if (pressed_ != 0) ReleaseControl(pressed_);
}

void CPtzControlPanel::keyPressEvent(QKeyEvent* event) {
  if (FilterDialogKeys(*event)) return;
  QWidget::keyPressEvent(event);
}

}  // namespace recorder
