/*
 * Lets the operator choose a camera and change its four colour values. Refresh reads the colours
 * from the core into values_ and ShowValues puts them on the labels; timer steps change values_
 * alone, and a button's release hands the one changed part to the core. adjustable_ governs
 * whether values are read, whether they are shown and whether the step buttons and Default take
 * clicks. The constructor picks camera 0 without applying it, so the panel stays off until
 * RefreshRights runs or another camera is selected with apply.
 */
#include "recorder/ui/image_adjust_dlg.h"

#include <QKeyEvent>
#include <QPainter>
#include <QTimerEvent>

#include <algorithm>
#include <iterator>

#include "platform/facekit/facekit.h"
#include "recorder/recorder_core.h"
#include "recorder/ui/panel_keys.h"
#include "recorder/ui/skin_label.h"
#include "recorder/ui/skin_push_button.h"

namespace recorder {

namespace {

struct PanelButton {
  int control;
  int element;
};

// The constructor makes one skinned button for each row, and ElementOf looks up the same rows for
// ControlRect.
constexpr PanelButton kButtons[] = {
    {CImageAdjustDlg::kImage, 109},          {CImageAdjustDlg::kPtz, 108},
    {CImageAdjustDlg::kCameraDown, 78},      {CImageAdjustDlg::kCameraUp, 80},
    {CImageAdjustDlg::kBrightnessDown, 81},  {CImageAdjustDlg::kBrightnessUp, 83},
    {CImageAdjustDlg::kContrastDown, 84},    {CImageAdjustDlg::kContrastUp, 86},
    {CImageAdjustDlg::kSaturationDown, 87},  {CImageAdjustDlg::kSaturationUp, 89},
    {CImageAdjustDlg::kHueDown, 90},         {CImageAdjustDlg::kHueUp, 92},
    {CImageAdjustDlg::kDefault, 151},
};
constexpr int kCameraLabel = 79;
// In the order brightness, contrast, saturation, hue. The index is the same part number that
// PartOf, values_ and the core's ColorPart use, so all of them must keep this order.
constexpr int kValueLabels[] = {82, 85, 88, 91};

bool IsStep(int control) {
  return control >= CImageAdjustDlg::kBrightnessDown && control <= CImageAdjustDlg::kHueUp;
}
// Needs the step controls to be consecutive pairs of down and up. kContrastUp is 1064, 3 past the
// first: 3 / 2 = 1 is contrast, and the odd remainder makes DeltaOf return +1.
int PartOf(int control) { return (control - CImageAdjustDlg::kBrightnessDown) / 2; }
int DeltaOf(int control) { return (control - CImageAdjustDlg::kBrightnessDown) % 2 == 0 ? -1 : 1; }

int ElementOf(int control) {
  for (const PanelButton& b : kButtons)
    if (b.control == control) return b.element;
  return 0;
}

}  // namespace

CImageAdjustDlg::CImageAdjustDlg(QWidget* owner, CRecorderCore& core, std::function<void()> onPtz)
    : QWidget(owner), core_(core), onPtz_(std::move(onPtz)), channels_(core.channelCount()) {
  QRect place;
  if (!facekit::GetItemRect(kBackground, place)) place = QRect(8, 560, 400, 200);
  setGeometry(place);
  hide();
  for (const PanelButton& b : kButtons) {
    const int control = b.control;
    auto* button = new CSkinPushButton(this, CSkinPushButton::kPush, b.element,
                                       control == kImage || control == kPtz);
    button->SetOnClick([this, control](CSkinPushButton&) { OnClick(control); });
    // Step buttons work through the press and release notices; their click also reaches OnClick,
    // where the default case ignores it.
    if (IsStep(control)) {
      button->SetOnNotice([this, control](CSkinPushButton&, int notice) {
        if (notice == CSkinPushButton::kPressNotice)
          OnPressNotice(control);
        else
          OnReleaseNotice(control);
      });
    }
    buttons_.emplace_back(control, button);
  }
  cameraLabel_ = new CSkinLabel(this, kCameraLabel);
  for (size_t i = 0; i < std::size(kValueLabels); ++i)
    valueLabels_[i] = new CSkinLabel(this, kValueLabels[i]);
  // Comes last because it goes through the buttons and labels made above. camera_ starts at -1, so
  // camera 0 counts as a change and the step buttons are switched off.
  SelectCamera(0, false);
}

void CImageAdjustDlg::ShowValues() {
  cameraLabel_->SetNumber(camera_ + 1);
  for (size_t i = 0; i < valueLabels_.size(); ++i)
    valueLabels_[i]->SetText(ValueText(static_cast<int>(i)));
  update();
}

CSkinPushButton* CImageAdjustDlg::ButtonOf(int control) const {
  for (const auto& [id, button] : buttons_)
    if (id == control) return button;
  return nullptr;
}

QRect CImageAdjustDlg::ControlRect(int control) const {
  QRect r;
  facekit::GetItemRect(ElementOf(control), r);
  return r;
}

bool CImageAdjustDlg::Enabled(int control) const {
  const CSkinPushButton* button = ButtonOf(control);
  return button != nullptr && button->isEnabled();
}

// A changed camera with apply gets its rights and values read and is selected in the core too.
// Changed without apply, it shows "*" with the buttons off until RefreshRights. An unchanged
// camera only has its labels set again.
void CImageAdjustDlg::SelectCamera(int camera, bool apply) {
  if (camera < 0) camera = camera_;
  const bool changed = camera != camera_;
  camera_ = camera;
  if (changed && apply) {
    RefreshRights();
    core_.SelectCamera(camera_);
  } else if (changed) {
    SetAdjustable(false);
  }
  ShowValues();
}

void CImageAdjustDlg::SetAdjustable(bool adjustable) {
  adjustable_ = adjustable;
  for (const auto& [control, button] : buttons_)
    if (IsStep(control) || control == kDefault) button->setEnabled(adjustable);
}

void CImageAdjustDlg::RefreshRights() {
  // Must come before Refresh, which reads the colours only when adjustable_ is set.
  SetAdjustable(camera_ >= 0 && camera_ < channels_ && core_.view(camera_) != nullptr);
  Refresh(camera_);
}

// A call for a camera other than the current one is ignored. If the core cannot give the colours,
// all four values become 0; for a camera that is not adjustable the old values stay, hidden behind
// "*".
void CImageAdjustDlg::Refresh(int camera) {
  if (camera != camera_) return;
  if (adjustable_ &&
      !core_.GetColor(camera_, &values_[0], &values_[1], &values_[2], &values_[3]))
    values_ = {};
  ShowValues();
}

std::string CImageAdjustDlg::ValueText(int part) const {
  return adjustable_ ? std::to_string(values_.at(static_cast<size_t>(part))) : "*";
}

void CImageAdjustDlg::keyPressEvent(QKeyEvent* event) {
  if (FilterDialogKeys(*event)) return;
  QWidget::keyPressEvent(event);
}

// A step button's press starts its steps; its release ends them and sets
// the value shown.
void CImageAdjustDlg::OnPressNotice(int control) {
  // Ends a step timer still running, so that two never step at once.
  if (stepTimer_ != 0) killTimer(stepTimer_);
  stepControl_ = control;
  stepTimer_ = startTimer(kStepMs);
}

void CImageAdjustDlg::OnReleaseNotice(int control) {
  if (stepTimer_ != 0) killTimer(stepTimer_);
  // With the timer number back at 0, timerEvent ignores a tick that still arrives and the value
  // sent is the one shown.
  stepTimer_ = 0;
  stepControl_ = 0;
  const int part = PartOf(control);
  core_.SetColorPart(static_cast<CRecorderCore::ColorPart>(part), camera_,
                     values_[static_cast<size_t>(part)]);
}

void CImageAdjustDlg::timerEvent(QTimerEvent* event) {
  const int control = stepControl_;
  if (event->timerId() != stepTimer_ || !IsStep(control)) return;
  uint8_t& value = values_[static_cast<size_t>(PartOf(control))];
  // The sum is an int and is clamped before the cast: 255 + 1 becomes 255, where a bare uint8_t
  // would wrap to 0.
  value = static_cast<uint8_t>(std::clamp(value + DeltaOf(control), 0, 255));
  ShowValues();
}

void CImageAdjustDlg::OnClick(int control) {
  switch (control) {
    case kCameraDown:
      // Wraps at both ends: with 16 channels, down from camera 0 selects 15 and up from 15 selects
      // 0.
      SelectCamera(camera_ <= 0 ? channels_ - 1 : camera_ - 1, true);
      break;
    case kCameraUp:
      SelectCamera(camera_ + 1 >= channels_ ? 0 : camera_ + 1, true);
      break;
    case kDefault:
      SetDefaults();
      break;
    case kPtz:
      if (onPtz_) onPtz_();
      break;
    default:
      break;
  }
}

void CImageAdjustDlg::SetDefaults() {
  int b = 0, c = 0, s = 0, h = 0;
  // Without stored values the camera is left as it is. Otherwise Refresh reads the colours back,
  // so the labels show what the core reports.
  if (!core_.GetStoredColor(camera_, &b, &c, &s, &h)) return;
  core_.SetColor(camera_, b, c, s, h);
  Refresh(camera_);
}

void CImageAdjustDlg::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // The skin places the background in the owner's coordinates, so the painter is shifted back by
  // the panel's position: an item at (8, 560) lands on the panel's own corner.
  painter.translate(-pos());
  facekit::DrawItem(kBackground, painter, facekit::Look::Normal);
}

}  // namespace recorder
