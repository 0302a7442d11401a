// The entries of TiltPack.so: protocol 14, Pelco-D frames on the wire at
// the speeds of HW_SpeedControl, with the dome's preset, tour and scan
// tables kept per camera address while the library is loaded.

#include <algorithm>
#include <array>
#include <map>
#include <mutex>

#include "platform/ptz/com_ports.h"
#include "platform/ptz/pelco_commands.h"
#include "platform/ptz/ptz_codes.h"
#include "platform/ptz/serial_line.h"
#include "platform/ptz/tiltpack_abi.h"
#include "platform/win/paths.h"

namespace {

constexpr int kProtocol = 14;

// What the library remembers of one dome. Everything starts at zero, so a dome that was never set
// up reads as having no presets, no tour stops and scan limits of 0.
struct DomeTables {
  std::array<int, TILTPACK_PRESETS> presets{};
  std::array<int, TILTPACK_PRESETS> tourStops{};
  int scanLeft = 0;
  int scanRight = 0;
  int scanMode = 0;
  int lastSetup = -1;
};

// The one state behind all entries. The mutex is recursive because StorePreset holds it while it
// calls Extended, which locks it again; a plain mutex would deadlock there.
struct TiltState {
  std::recursive_mutex mutex;
  ptz::SerialLine line;
  int address = 1;
  int panTiltSpeed = TILTPACK_SPEED_MAX;
  int lensSpeed = TILTPACK_SPEED_MAX;
  std::map<int, DomeTables> domes;
  void* parent = nullptr;
};

// Built on the first call, which the language makes thread-safe, and shared by every entry from
// then on.
TiltState& State() {
  static TiltState state;
  return state;
}

// Creates the tables on the first use of an address, so even a read can insert into the map. Call
// it with the mutex held.
DomeTables& Dome(TiltState& s) { return s.domes[s.address]; }

// The address is checked here because the Ex entries pass on whatever their caller gave. Returns 0
// without writing when the line is closed or the address is outside 1 to 255. The caller holds the
// mutex.
int Send(TiltState& s, int address, const ptz::PelcoWord& word) {
  if (!s.line.IsOpen() || address < 1 || address > 255) return 0;
  return s.line.Write(ptz::PelcoD(address, word)) ? 1 : 0;
}

int Command(int address, int code, int value, bool stop) {
  TiltState& s = State();
  std::lock_guard lock(s.mutex);
  // Spreads the speeds 0 to 15 over 0x03 to 0x3F: 0 gives 3, 3 gives 15 and 15 gives 63. The
  // result fits the byte only because HW_SpeedControl clamps the speed.
  const auto speed = static_cast<uint8_t>((s.panTiltSpeed + 1) * 4 - 1);
  const auto word = ptz::PelcoCommand(code, value, speed, stop);
  // A code for which PelcoCommand yields no word sends nothing and returns 0.
  return word ? Send(s, address, *word) : 0;
}

int Extended(uint8_t command, int value) {
  TiltState& s = State();
  std::lock_guard lock(s.mutex);
  return Send(s, s.address, ptz::PelcoExtended(command, static_cast<uint8_t>(value)));
}

bool IsPreset(int preset) { return preset >= 0 && preset < TILTPACK_PRESETS; }

// Records the preset's flag for the current dome and sends the matching frame. The range check
// must come before the array access. The flag is stored before the frame is written, and the
// return value tells only about the frame. Presets are 0-based here and 1-based on the wire, so 4
// goes out as 5.
int StorePreset(int preset, bool keep) {
  TiltState& s = State();
  std::lock_guard lock(s.mutex);
  if (!IsPreset(preset)) return 0;
  Dome(s).presets[static_cast<size_t>(preset)] = keep ? 1 : 0;
  return Extended(keep ? ptz::kPelcoSetPreset : ptz::kPelcoClearPreset, preset + 1);
}

// A null target means the caller does not want that table. The count is held to the array's size:
// 50 copies 20 flags and -1 copies none.
void CopyFlags(const std::array<int, TILTPACK_PRESETS>& from, int* to, int count) {
  if (to == nullptr) return;
  std::copy_n(from.begin(), std::clamp(count, 0, TILTPACK_PRESETS), to);
}

}  // namespace

extern "C" {

// The old line is closed before the arguments are checked, so a refused open leaves no line at
// all. The address is taken over only once it is valid, and it selects the tables that later calls
// use. The tables themselves are left alone, so a dome opened again finds its presets.
int OpenPortAndSetting(int port, int protocol, int address, int baud, char parity, int dataBits,
                       int stopBits) {
  TiltState& s = State();
  std::lock_guard lock(s.mutex);
  s.line.Close();
  if (protocol != kProtocol || address < 1 || address > 255) return 0;
  s.address = address;
  // The path cache is dropped before ComPortDevice looks up the port.
  win::ResetPathCache();
  return s.line.Open(ptz::ComPortDevice(port), baud, parity, dataBits, stopBits) ? 1 : 0;
}

int CommPortClose(void) {
  TiltState& s = State();
  std::lock_guard lock(s.mutex);
  s.line.Close();
  return 1;
}

int GeneralPT(int code) { return GeneralPTEx(State().address, code); }
int GeneralPTEx(int address, int code) { return Command(address, code, 0, false); }

int CommandAutoPan(int on) { return CommandAutoPanEx(State().address, on); }
int CommandAutoPanEx(int address, int on) {
  // The last argument is the stop flag, so switching off is sent as the stop of the same code.
  return Command(address, ptz::kAutoScan, 0, on == 0);
}

int CommandPower(int on, int n) { return CommandPowerEx(State().address, on, n); }
int CommandPowerEx(int address, int on, int n) {
  if (n < 1 || n > 5) return 0;
  return Command(address, ptz::AuxCode(n), 0, on == 0);
}

int CommandInit(void) { return State().line.IsOpen() ? 1 : 0; }
int CommandClose(void) { return Command(State().address, ptz::kStopPanTilt, 0, true); }

int SetParentHwndPT(void* window) {
  State().parent = window;
  return 1;
}

int HW_GetPresetInfo(int, int* tourStops, int* presets, int tourCount, int presetCount, int) {
  TiltState& s = State();
  std::lock_guard lock(s.mutex);
  const DomeTables& dome = Dome(s);
  CopyFlags(dome.tourStops, tourStops, tourCount);
  CopyFlags(dome.presets, presets, presetCount);
  return 1;
}

// The value counts only for the three preset functions, where it is a 0-based preset. Tour, camera
// menu and auto-scan each call a preset number reserved for them. TILTPACK_END_PROGRAM is accepted
// without a frame, and an unknown function returns 0.
int HW_ExtraFunctionSetting(int function, int value) {
  switch (function) {
    case TILTPACK_CLEAR_PRESET: return StorePreset(value, false);
    case TILTPACK_STORE_PRESET: return StorePreset(value, true);
    case TILTPACK_END_PROGRAM: return 1;
    case TILTPACK_GOTO_PRESET:
      return IsPreset(value) ? Extended(ptz::kPelcoGoToPreset, value + 1) : 0;
    case TILTPACK_TOUR: return Extended(ptz::kPelcoGoToPreset, ptz::kPelcoTourPreset);
    case TILTPACK_CAMERA_MENU: return Extended(ptz::kPelcoGoToPreset, ptz::kPelcoCameraMenuPreset);
    case TILTPACK_AUTOSCAN: return Extended(ptz::kPelcoGoToPreset, ptz::kPelcoAutoScanPreset);
    default: return 0;
  }
}

int HW_PresetPosSave(int preset) { return StorePreset(preset, true); }

int HW_ScanModeSetting(int mode) {
  TiltState& s = State();
  std::lock_guard lock(s.mutex);
  Dome(s).scanMode = mode;
  return 1;
}

int HW_ScanGetLeftRightValue(int* left, int* right) {
  TiltState& s = State();
  std::lock_guard lock(s.mutex);
  if (left != nullptr) *left = Dome(s).scanLeft;
  if (right != nullptr) *right = Dome(s).scanRight;
  return 1;
}

// Stores the limits for the current dome and sends nothing; the unnamed mode and speed arguments
// are ignored.
int HW_ScanSetLeftRightValue(int, int left, int right, int) {
  TiltState& s = State();
  std::lock_guard lock(s.mutex);
  Dome(s).scanLeft = left;
  Dome(s).scanRight = right;
  return 1;
}

int HW_ScanValueRquest(void) { return 1; }

int HW_ExtraDomeSetting(int kind) {
  TiltState& s = State();
  std::lock_guard lock(s.mutex);
  Dome(s).lastSetup = kind;
  return 1;
}

int HW_TourDataWrite(const int* stops, int count) {
  TiltState& s = State();
  std::lock_guard lock(s.mutex);
  auto& tour = Dome(s).tourStops;
  // Clearing first makes the new list replace the old one entirely: stops beyond a shorter count
  // become 0, and a null list empties the tour.
  tour.fill(0);
  if (stops != nullptr)
    for (int i = 0; i < std::clamp(count, 0, TILTPACK_PRESETS); ++i)
      tour[static_cast<size_t>(i)] = stops[i] != 0 ? 1 : 0;
  return 1;
}

int HW_SpeedControl(int panTilt, int zoomFocus) {
  TiltState& s = State();
  std::lock_guard lock(s.mutex);
  // Out-of-range speeds are clamped, not refused, which keeps the speed byte computed in Command
  // within its range.
  s.panTiltSpeed = std::clamp(panTilt, 0, TILTPACK_SPEED_MAX);
  s.lensSpeed = std::clamp(zoomFocus, 0, TILTPACK_SPEED_MAX);
  return 1;
}

}  // extern "C"
