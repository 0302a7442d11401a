#pragma once
// CPtzControlPanel: the PTZ control panel (skin element 763, its buttons the
// elements of its control numbers) over CPtzPanelModel, and the preset pad
// it opens (CPresetPad, element 135, its buttons the pad's control numbers
// plus 1000), and the dome set-up panel it shows for cameras on the older
// library (CDomeSetupPanel). All are children of the main dialog, created hidden; a
// button press starts a move and its release stops it, the others act on a
// click. The keys of FilterDialogKeys are swallowed.
//
// User-interface thread.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QWidget>

#include "recorder/ptz/ptz_panel_model.h"
#include "recorder/ui/dome_setup_panel.h"

namespace recorder {

class CRecorderCore;
class CPtzControlPanel;

class CPresetPad : public QWidget {
 public:
  static constexpr int kElement = 135;
  static constexpr int kItemOffset = 1000;
  enum Control { kDigit1 = 1060, kDigit0 = 1069, kGoTo = 1100, kBackspace = 1101, kSave = 1102 };

  CPresetPad(CPtzControlPanel& panel, QWidget* parent);
  // A button of the pad as if clicked.
  void Click(int control);
  int number() const { return number_.value(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  CPtzControlPanel& panel_;
  PresetNumber number_;
};

class CPtzControlPanel : public QWidget {
 public:
  static constexpr int kElement = 763;
  static constexpr int kCameraLabel = 1057;
  static constexpr int kSpeedLabel = 1088;
  static constexpr int kMessageLabel = 1089;
  static constexpr int kInput1 = 1090;  // the network camera's two input indicators
  static constexpr int kInput2 = 1091;

  // `confirm` asks a Yes/No question (skin text 40 before a preset is
  // saved); the default asks with a message box.
  CPtzControlPanel(CRecorderCore& core, int cameraCount, QWidget* parent);
  ~CPtzControlPanel() override;

  void SelectCamera(int camera, bool open);
  int GoToPreset(int preset, int camera);
  int SavePreset(int preset, int camera);
  // Hiding with close closes the open PTZ port.
  void ShowPanel(bool show, bool close);
  // The shown camera's I/O state (message 0x804), only while visible.
  void ShowIoState(int kind, int bits);
  void SetConfirm(std::function<bool(const std::string&)> confirm) { confirm_ = std::move(confirm); }
  // The IMAGE button asks the main dialog for the image adjustment panel.
  void SetOnImage(std::function<void()> onImage) { onImage_ = std::move(onImage); }

  // The buttons as the mouse would press and release them.
  void PressControl(int control);
  void ReleaseControl(int control);
  // The controls shown now, in drawing order.
  std::vector<int> ShownControls() const;
  // The message label's text.
  std::string messageText() const;
  CPtzPanelModel& model() { return model_; }
  CPresetPad* pad() const { return pad_.get(); }
  // The dome set-up panel once a camera on the older library was shown.
  CDomeSetupPanel* dome() const { return dome_.get(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  bool Marked(int control) const;
  void TogglePad();

  CRecorderCore& core_;
  CPtzPanelModel model_;
  std::unique_ptr<CPresetPad> pad_;
  std::unique_ptr<CDomeSetupPanel> dome_;
  std::function<bool(const std::string&)> confirm_;
  std::function<void()> onImage_;
  int pressed_ = 0;
};

}  // namespace recorder
