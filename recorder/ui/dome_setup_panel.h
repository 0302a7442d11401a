#pragma once
// CDomeSetupPanel: the dome set-up panel (skin element 133; its controls are
// items numbered control + 2000) over CDomeSetupModel, shown by the PTZ
// control panel for cameras on the older protocol library. Speed buttons
// step their speed every 100 ms while held and send both speeds on release;
// the others act on a click. Questions and information use message boxes.
// The standard key handling stays.
//
// User-interface thread.

#include <QBasicTimer>
#include <QWidget>

#include "recorder/ptz/dome_setup_model.h"

namespace recorder {

class CDomeSetupPanel : public QWidget {
 public:
  static constexpr int kElement = 133;
  static constexpr int kItemOffset = 2000;
  enum Control {
    kPreset1 = 1080,  // 1080-1099: presets 1-20
    kPreset20 = 1099,
    kPanTiltDown = 1100,
    kPanTiltUp = 1101,
    kLensDown = 1102,
    kLensUp = 1103,
    kPtzSetup = 1104,
    kCameraMenu = 1105,
    kAutoScan = 1106,
    kPresetMode = 1107,
    kTour = 1108,
    kPanTiltLabel = 1109,
    kLensLabel = 1110,
  };
  static constexpr int kTickMs = 100;

  // `skinText` gives the skin's texts by number for the message boxes.
  CDomeSetupPanel(IPtzOperations& ops, CPtzPanelModel& panel,
                  std::function<std::string(int)> skinText, QWidget* parent);
  // Replaces the message boxes (tests).
  CDomeSetupPanel(IPtzOperations& ops, CPtzPanelModel& panel, CDomeSetupModel::Prompts prompts,
                  QWidget* parent);

  // Shows the panel with the stored presets read again.
  void ShowFor();
  // The buttons as the mouse would press and release them.
  void PressControl(int control);
  void ReleaseControl(int control);
  CDomeSetupModel& model() { return model_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void timerEvent(QTimerEvent* event) override;

 private:
  bool Marked(int control) const;
  bool Enabled(int control) const;

  IPtzOperations& ops_;
  CDomeSetupModel model_;
  QBasicTimer ticks_;
  int pressed_ = 0;
};

}  // namespace recorder
