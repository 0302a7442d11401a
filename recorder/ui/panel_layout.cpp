/*
 * Turns a display mode and the recorder's facts into a flat list of controls with their skin
 * elements. Single controls come from a table; splits, cameras, sensors, relays and speaker
 * outputs follow in numbered runs. PanelButtonKind then tells which entries are buttons, and
 * CPanelButtons::LayOut skips those that give -1.
 */
#include "recorder/ui/panel_layout.h"

#include <iterator>

namespace recorder {

namespace {

struct Single {
  PanelRole role;
  int index;
  int element0;  // mode 0
  int element1;  // mode 1; 0 = hidden in mode 1
};

constexpr Single kSingles[] = {
    {PanelRole::kClock, 0, 105, 116},
    {PanelRole::kDate, 0, 104, 115},
    {PanelRole::kTitle, 0, 58, 0},
    {PanelRole::kSavedDays, 0, 366, 0},
    {PanelRole::kRecorderName, 0, 376, 0},
    {PanelRole::kLogo, 0, 110, 0},
    {PanelRole::kBackupLamp, 0, 107, 0},
    {PanelRole::kNetClientsLamp, 0, 106, 0},
    {PanelRole::kDiskGauge, 0, 93, 0},
    {PanelRole::kVolume, 0, 103, 0},
    {PanelRole::kPanelCamera, 0, 373, 0},
    {PanelRole::kFunction, kEnlarge, 13, 22},
    {PanelRole::kFunction, kChange, 11, 20},
    {PanelRole::kFunction, kAuto, 12, 21},
    {PanelRole::kFunction, kSetup, 25, 356},
    {PanelRole::kFunction, kSearch, 24, 355},
    {PanelRole::kFunction, kMotionSearch, 210, 357},
    {PanelRole::kFunction, kERecord, 215, 358},
    {PanelRole::kFunction, kExit, 23, 0},
    {PanelRole::kFunction, kMinimise, 335, 0},
    {PanelRole::kFunction, kOpen, 125, 0},
    {PanelRole::kFunction, kLogin, 150, 0},
    {PanelRole::kFunction, kLiveSound, 334, 0},
    {PanelRole::kFunction, kPos, 367, 0},
    {PanelRole::kFunction, kQuickSearch, 374, 375},
    {PanelRole::kFunction, kExtTvOut, 377, 378},
};

// Both arrays run parallel to kSplits, so the three must keep the same order: split 33 at position
// 6 takes element 176 in mode 0 and 177 in mode 1.
constexpr int kSplitElements0[] = {5, 6, 7, 8, 9, 10, 176};
constexpr int kSplitElements1[] = {14, 15, 16, 17, 18, 19, 177};

// Mode 0 has two runs: camera 15 gives 41, camera 16 jumps to 178. Mode 1 is one run, 227 for
// camera 1. The caller keeps the camera within 0 to 31.
int CameraButtonElement(int mode, int camera) {
  if (mode == 1) return 226 + camera;
  return camera < 16 ? 26 + camera : 178 + (camera - 16);
}

// Split like the buttons: in mode 0 camera 15 gives 57 and camera 16 gives 194.
int CameraLampElement(int mode, int camera) {
  if (mode == 1) return 258 + camera;
  return camera < 16 ? 42 + camera : 194 + (camera - 16);
}

// Relay 3 gives 114, relay 4 gives 306 and relay 15 gives 317, just below the relay lamps at 318.
int RelayButtonElement(int relay) { return relay < 4 ? 111 + relay : 306 + (relay - 4); }

}  // namespace

// The limits are strict: 8 channels show 1, 4, 6 and 9, while 16 channels show all but 33.
bool SplitButtonShown(int split, int channels) {
  switch (split) {
    case 1:
    case 4:
      return true;
    case 6:
    case 9:
      return channels > 4;
    case 10:
    case 16:
      return channels > 8;
    case 33:
      return channels > 16;
    default:
      return false;
  }
}

int PanelButtonKind(const PanelControl& control) {
  switch (control.role) {
    case PanelRole::kSplit:
    case PanelRole::kCameraButton:
      return 1;
    case PanelRole::kRelayButton:
    case PanelRole::kSpeakButton:
      return 2;
    case PanelRole::kFunction:
      switch (control.index) {
        case kAuto:
        case kERecord:
        case kLiveSound:
          return 2;
        case kLogin:
        case kOpen:
        case kPos:
          return 3;
        // Functions not named above take kind 0, so a new PanelFunction becomes a kind 0 button
        // unless it is added to a case.
        default:
          return 0;
      }
    default:
      return -1;
  }
}

std::vector<PanelControl> PanelControls(int mode, const PanelFacts& facts) {
  std::vector<PanelControl> controls;
  // Mode 2, like an unknown mode, gives an empty list.
  if (mode != 0 && mode != 1) return controls;
  for (const Single& single : kSingles) {
    const int element = mode == 0 ? single.element0 : single.element1;
    if (element != 0) controls.push_back({single.role, single.index, element});
  }
  for (size_t i = 0; i < std::size(kSplits); ++i) {
    if (!SplitButtonShown(kSplits[i], facts.channels)) continue;
    controls.push_back({PanelRole::kSplit, kSplits[i],
                        mode == 0 ? kSplitElements0[i] : kSplitElements1[i]});
  }
  // The limit of 32 also keeps the shift below within the 32-bit mask.
  for (int camera = 0; camera < facts.channels && camera < 32; ++camera) {
    // A camera the user may not see loses button and lamp; the others keep their elements, which
    // follow the camera number and not the place in the list.
    if ((facts.visibleCameras & (1u << camera)) == 0) continue;
    controls.push_back({PanelRole::kCameraButton, camera, CameraButtonElement(mode, camera)});
    controls.push_back({PanelRole::kCameraLamp, camera, CameraLampElement(mode, camera)});
  }
  // Sensors stop at 16 because the next element, 306, is already the button of relay 4.
  for (int sensor = 0; sensor < facts.sensors && sensor < 16; ++sensor) {
    controls.push_back({PanelRole::kSensorLamp, sensor, 290 + sensor});
  }
  for (int relay = 0; relay < facts.relays && relay < 16; ++relay) {
    // Relay lamps show in both modes with the same element, their buttons in mode 0 alone.
    if (mode == 0) controls.push_back({PanelRole::kRelayButton, relay, RelayButtonElement(relay)});
    controls.push_back({PanelRole::kRelayLamp, relay, 318 + relay});
  }
  if (mode == 0 && facts.speakOut) {
    for (int output = 0; output < 16; ++output) {
      controls.push_back({PanelRole::kSpeakButton, output, 339 + output});
    }
  }
  return controls;
}

}  // namespace recorder
