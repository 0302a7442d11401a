#pragma once
// The abstract PTZ command codes the recorder sends to both protocol
// libraries (SendCommand, GetCommandData, GeneralPT).

namespace ptz {

enum PtzCode : int {
  kUp = 0,
  kUpRight = 1,
  kRight = 2,
  kDownRight = 3,
  kDown = 4,
  kDownLeft = 5,
  kLeft = 6,
  kUpLeft = 7,
  kAutoScan = 8,
  kFocusFar = 9,    // focus +
  kFocusNear = 10,  // focus -
  kZoomIn = 11,     // zoom +
  kZoomOut = 12,    // zoom -
  kStopPanTilt = 13,
  kStopLens = 14,   // zoom and focus; also ends a tour
  kPresetPrepare = 17,
  kPresetSave = 18,
  kPresetGoTo = 19,
  kTourPrepare = 21,
  kTour = 22,
  kAux1 = 25,
  kAux2 = 26,
  kAux3 = 27,
  kAux4 = 33,
  kAux5 = 34,
};

// 1-5 for the auxiliary codes, else 0.
constexpr int AuxNumber(int code) {
  switch (code) {
    case kAux1: return 1;
    case kAux2: return 2;
    case kAux3: return 3;
    case kAux4: return 4;
    case kAux5: return 5;
    default: return 0;
  }
}

// The code of auxiliary function n (1-5), else -1.
constexpr int AuxCode(int n) {
  constexpr int kCodes[5] = {kAux1, kAux2, kAux3, kAux4, kAux5};
  return n >= 1 && n <= 5 ? kCodes[n - 1] : -1;
}

}  // namespace ptz
