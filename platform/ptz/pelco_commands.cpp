/*
 * Translates an abstract command code into one PelcoWord, leaving the framing and address to the
 * caller. Directions come from a table, lens moves from single bits, and presets, scan, tour and
 * auxiliaries become extended commands. An empty optional means nothing is to be sent, which
 * differs from the all-zero stop word.
 */
#include "platform/ptz/pelco_commands.h"

#include "platform/ptz/ptz_codes.h"

namespace ptz {

namespace {

// Pan bits, tilt bits of the eight directions, up first, clockwise.
struct Direction {
  uint8_t pan;
  uint8_t tilt;
};
// Indexed by the code itself, so the order must stay that of kUp (0) to kUpLeft (7); code 3 gives
// 0x02 | 0x10 = 0x12.
constexpr Direction kDirections[8] = {
    {0, kPelcoUp},           {kPelcoRight, kPelcoUp}, {kPelcoRight, 0},
    {kPelcoRight, kPelcoDown}, {0, kPelcoDown},       {kPelcoLeft, kPelcoDown},
    {kPelcoLeft, 0},         {kPelcoLeft, kPelcoUp},
};

std::optional<PelcoWord> Preset(uint8_t command, int value) {
  // 254 is the last value whose successor fits the byte; 255 would wrap to preset 0.
  if (value < 0 || value > 254) return std::nullopt;
  return PelcoExtended(command, static_cast<uint8_t>(value + 1));
}

}  // namespace

std::optional<PelcoWord> PelcoCommand(int code, int value, uint8_t speedByte, bool stop) {
  if (speedByte > kPelcoSpeedMax) speedByte = kPelcoSpeedMax;
  if (code >= kUp && code <= kUpLeft) {
    if (stop) return PelcoStop();
    const Direction& d = kDirections[code];
    // An axis that stands still gets speed 0, whatever speed was asked.
    return PelcoWord{0, static_cast<uint8_t>(d.pan | d.tilt), d.pan ? speedByte : uint8_t{0},
                     d.tilt ? speedByte : uint8_t{0}};
  }
  switch (code) {
    case kFocusFar:
    case kFocusNear:
    case kZoomIn:
    case kZoomOut: {
      if (stop) return PelcoStop();
      PelcoWord word;
      if (code == kFocusNear) word.command1 = kPelcoFocusNear;
      if (code == kFocusFar) word.command2 = kPelcoFocusFar;
      if (code == kZoomIn) word.command2 = kPelcoZoomTele;
      if (code == kZoomOut) word.command2 = kPelcoZoomWide;
      return word;
    }
    case kStopPanTilt:
    case kStopLens:
      return PelcoStop();
    case kAutoScan:
      if (stop) return PelcoStop();
      return PelcoExtended(kPelcoGoToPreset, kPelcoAutoScanPreset);
    case kTourPrepare:
      return std::nullopt;
    case kTour:
      if (stop) return PelcoStop();
      return PelcoExtended(kPelcoGoToPreset, kPelcoTourPreset);
    case kPresetPrepare:
      return std::nullopt;
    case kPresetSave:
      return Preset(kPelcoSetPreset, value);
    case kPresetGoTo:
      return Preset(kPelcoGoToPreset, value);
    default:
      break;
  }
  // Here stop selects clear instead of the all-stop word: code 33 gives command 0x09 with value 4,
  // or 0x0B with stop.
  if (const int aux = AuxNumber(code); aux != 0)
    return PelcoExtended(stop ? kPelcoClearAux : kPelcoSetAux, static_cast<uint8_t>(aux));
  return std::nullopt;
}

}  // namespace ptz
