#pragma once
// CImageAdjustDlg: the panel of the main window that sets brightness,
// contrast, saturation and hue of one camera (skin element 4 and the
// panel's items, in its own coordinates). A step button held down changes
// its value by one every 100 ms (0..255) on the panel only; its release
// sets the value shown on the camera, so a press shorter than 100 ms sets
// nothing new. CAM- and CAM+ go round the cameras; Default sets the
// camera's stored default values. A camera that cannot be adjusted (outside
// the channels or without a view) shows "*" and its step buttons are off.
// The buttons are skinned push buttons; IMAGE and PTZ carry tooltips. The
// keys of FilterDialogKeys are swallowed.
//
// User-interface thread only.

#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace recorder {

class CRecorderCore;
class CSkinLabel;
class CSkinPushButton;

class CImageAdjustDlg : public QWidget {
 public:
  enum Control : int {
    kImage = 1057, kPtz = 1058, kCameraDown = 1059, kCameraUp = 1060,
    kBrightnessDown = 1061, kBrightnessUp, kContrastDown, kContrastUp,
    kSaturationDown, kSaturationUp, kHueDown, kHueUp, kDefault = 1069,
  };
  static constexpr int kBackground = 4;
  static constexpr int kStepMs = 100;

  // onPtz: the PTZ button asks the main window for the PTZ panel instead.
  CImageAdjustDlg(QWidget* owner, CRecorderCore& core, std::function<void()> onPtz);

  void ShowPanel(bool show) { setVisible(show); }
  // Camera -1 keeps the current one; with apply a new camera is read.
  void SelectCamera(int camera, bool apply);
  // The adjustable flag for the current camera, then the values again.
  void RefreshRights();
  // Reads the current camera's values (camera: only when it is the current one).
  void Refresh(int camera);

  int camera() const { return camera_; }
  bool adjustable() const { return adjustable_; }
  // What a value label shows: the number, or "*".
  std::string ValueText(int part) const;
  // The control's button (null for an unknown control), its place in the
  // panel, and whether it takes clicks now.
  CSkinPushButton* ButtonOf(int control) const;
  QRect ControlRect(int control) const;
  bool Enabled(int control) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void timerEvent(QTimerEvent* event) override;

 private:
  // The step buttons and Default take clicks only for an adjustable camera.
  void SetAdjustable(bool adjustable);
  void OnPressNotice(int control);
  void OnReleaseNotice(int control);
  void OnClick(int control);
  void SetDefaults();
  // The labels take the camera and the values now shown.
  void ShowValues();

  CRecorderCore& core_;
  std::function<void()> onPtz_;
  int channels_ = 0;
  int camera_ = -1;
  bool adjustable_ = false;
  std::array<uint8_t, 4> values_{};
  std::vector<std::pair<int, CSkinPushButton*>> buttons_;  // control, button
  CSkinLabel* cameraLabel_ = nullptr;
  std::array<CSkinLabel*, 4> valueLabels_{};
  int stepTimer_ = 0;
  int stepControl_ = 0;  // the step button held
};

}  // namespace recorder
