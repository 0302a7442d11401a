#pragma once
// Which controls of the main window show in each display mode, and with
// which skin element: mode 0 the full panel, mode 1 the reduced panel,
// mode 2 nothing but the pictures.

#include <cstdint>
#include <vector>

namespace recorder {

enum class PanelRole {
  kClock, kDate, kTitle, kSavedDays, kRecorderName, kLogo, kBackupLamp, kNetClientsLamp,
  kDiskGauge, kVolume, kPanelCamera,
  kFunction,      // index: a PanelFunction
  kSplit,         // index: the split (1, 4, 6, 9, 10, 16, 33)
  kCameraButton,  // index: the camera
  kCameraLamp,
  kSensorLamp,    // index: the sensor
  kRelayButton,   // index: the relay
  kRelayLamp,
  kSpeakButton,   // index: the speaker output
};

enum PanelFunction : int {
  kEnlarge, kChange, kAuto, kSetup, kSearch, kMotionSearch, kERecord, kExit, kMinimise,
  kOpen, kLogin, kLiveSound, kPos, kQuickSearch, kExtTvOut,
};

struct PanelControl {
  PanelRole role;
  int index;    // see PanelRole; 0 for the single controls
  int element;  // the skin element it is drawn with (the gauge: its first, 93)
};

struct PanelFacts {
  int channels = 16;
  int sensors = 16;
  int relays = 4;
  bool speakOut = false;
  uint32_t visibleCameras = 0xFFFFFFFF;  // the current user's cameras, bit i camera i
};

inline constexpr int kSplits[] = {1, 4, 6, 9, 10, 16, 33};

// Split buttons: 1 and 4 always, 6 and 9 above 4 channels, 10 and 16 above
// 8, 33 above 16.
bool SplitButtonShown(int split, int channels);

// The controls shown in the mode, in drawing order.
std::vector<PanelControl> PanelControls(int mode, const PanelFacts& facts);

// The button kind of a control (CSkinPushButton's kinds), -1 for a label
// or lamp, which takes no clicks.
int PanelButtonKind(const PanelControl& control);

// The gauge's element of a level 1..9: 92 + level.
constexpr int DiskGaugeElement(int level) { return 92 + level; }

}  // namespace recorder
