#pragma once
// CPtzPanelModel: what the PTZ control panel does, without its window: the
// current camera and its opening, the controls the camera's protocol
// offers, the pan/tilt speed level, the toggles (auto-scan, tour, P1-P5,
// OUT1/OUT2) and the moves while a button is held, all through the core's
// PTZ operations.
//
// User-interface thread.

#include <array>
#include <optional>
#include <string>

#include "recorder/ptz/ptz_operations.h"

namespace recorder {

// The panel's buttons (control numbers of its template).
enum PtzPanelControl : int {
  kPtzAuto = 1054,
  kPtzPanelPtz = 1055,
  kPtzPanelImage = 1056,
  kPtzCamPrev = 1058,
  kPtzCamNext = 1059,
  kPtzZoomOut = 1060,
  kPtzZoomIn = 1061,
  kPtzFocusMinus = 1062,
  kPtzFocusPlus = 1063,
  kPtzNorth = 1064,  // 1064-1071: NN, NE, EE, SE, SS, SW, WW, NW
  kPtzNorthWest = 1071,
  kPtzAux1 = 1072,   // P1-P3: 1072-1074, P4 1085, P5 1086
  kPtzPreset = 1075,
  kPtzTour = 1076,
  kPtzSpeedUp = 1077,
  kPtzSpeedDown = 1080,
  kPtzOut1 = 1083,
  kPtzOut2 = 1084,
  kPtzAux4 = 1085,
  kPtzAux5 = 1086,
};

// The PTZ code a held button sends (directions, zoom, focus), if any.
std::optional<int> HeldButtonCode(int control);
// The auxiliary function (1-5) of a P button, else 0.
int AuxButtonNumber(int control);

class CPtzPanelModel {
 public:
  static constexpr int kTextNoPtz = 38;
  static constexpr int kTextPortFailed = 39;
  static constexpr int kTextConfirmSave = 40;

  // What the panel shows for its camera after a selection.
  struct Layout {
    bool enabled = false;  // the camera has PTZ
    int opened = 0;        // the core's result of opening the camera's port
    int message = 0;       // skin text shown instead of the protocol name, or 0
    std::string protocol;  // PT_NAME while open
    bool preset = false, tour = false, aux4 = false, aux5 = false, speed = false;
    bool dome = false;     // the dome set-up panel (older library) shows
    int outputs = 0;       // the network camera's outputs (OUT1, OUT2) and
    int inputs = 0;        // inputs (the two input indicators) shown
  };

  CPtzPanelModel(IPtzOperations& ops, int cameraCount);

  // Shows the camera; with open, a new camera's port is opened and the
  // layout follows. A port that does not open gives message 39 (the caller
  // logs it with the camera number from 1).
  const Layout& SelectCamera(int camera, bool open);
  void NextCamera() { SelectCamera(camera_ + 1 >= cameraCount_ ? 0 : camera_ + 1, true); }
  void PreviousCamera() { SelectCamera(camera_ <= 0 ? cameraCount_ - 1 : camera_ - 1, true); }

  void Press(int control);    // a held button starts its move
  void Release(int control);  // and stops it
  void Click(int control);    // the toggles, speed and camera buttons

  void SpeedUp();
  void SpeedDown();
  // The go-to-preset of the pad and of message 0x7F9: the camera is
  // selected (and opened) first.
  int GoToPreset(int preset, int camera);
  // Asked first (`confirm` gives false for No).
  int SavePreset(int preset, int camera, bool confirmed);
  // Closing the panel closes the open port.
  void Close();
  // The network camera's I/O state (message 0x804): kind 1 gives the
  // outputs from bits 0 and 1, any other kind the inputs.
  void ShowIoState(int kind, int bits);

  int camera() const { return camera_; }
  int openCamera() const { return openCamera_; }
  int speedLevel() const { return speedLevel_; }
  int speedMax() const { return speedMax_; }
  const Layout& layout() const { return layout_; }
  bool autoScan() const { return autoScan_; }
  bool tour() const { return tour_; }
  bool aux(int n) const { return n >= 1 && n <= 5 && aux_[static_cast<size_t>(n - 1)]; }
  // OUT1 = 1, OUT2 = 2; the inputs likewise.
  int outputMask() const { return outputs_; }
  int inputMask() const { return inputs_; }

 private:
  void LayOut();

  IPtzOperations& ops_;
  int cameraCount_;
  int camera_ = -1;
  int openCamera_ = -1;
  Layout layout_;
  int speedLevel_ = 1;
  int speedMax_ = 0;
  bool autoScan_ = false;
  bool tour_ = false;
  std::array<bool, 5> aux_{};
  int outputs_ = 0;
  int inputs_ = 0;
};

// CPresetPad's number: digits append until it reaches 100, then a digit
// starts it again.
class PresetNumber {
 public:
  void Digit(int digit) { number_ = number_ >= 100 ? digit : number_ * 10 + digit; }
  void Clear() { number_ = 0; }
  int value() const { return number_; }

 private:
  int number_ = 0;
};

// The dome set-up panel's two speeds (1-16, 16 at start): a held button
// steps its speed on each 100 ms tick; the release sends both speeds.
class DomeSpeeds {
 public:
  static constexpr int kMax = 16;
  enum Button { kNone, kPanTiltDown, kPanTiltUp, kLensDown, kLensUp };

  void Hold(Button button) { held_ = button; }
  void Tick();
  // Sends HW_SpeedControl (pan/tilt - 1, zoom/focus - 1) through the core.
  void Release(IPtzOperations& ops);
  int panTilt() const { return panTilt_; }
  int lens() const { return lens_; }

 private:
  Button held_ = kNone;
  int panTilt_ = kMax;
  int lens_ = kMax;
};

}  // namespace recorder
