// A TiltPack.so for the driver's tests that writes each call, with its
// numbers, as one line to <system folder>/run/tiltpack.calls (plain C
// files: nothing of it stays allocated once the library is unloaded).

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/ptz/tiltpack_abi.h"

namespace {

// The line goes to $DVR_ROOT/run/tiltpack.calls (the test makes the folder).
template <typename... Args>
int Log(const char* name, Args... args) {
  // The fold below adds a space and the number for each argument in order, so CommandPower with 1
  // and 5 becomes "CommandPower 1 5".
  std::string line = name;
  ((line += ' ' + std::to_string(args)), ...);
  const char* root = std::getenv("DVR_ROOT");
  // Without the variable nothing is written, yet the call still reports 1, as it does when the
  // file cannot be opened. The driver then sees success either way.
  if (root == nullptr) return 1;
  // Opened for appending and closed within each call, so the line is complete on return and the
  // test can read and remove the file between calls.
  if (FILE* f = std::fopen((std::string(root) + "/run/tiltpack.calls").c_str(), "a")) {
    std::fprintf(f, "%s\n", line.c_str());
    std::fclose(f);
  }
  return 1;
}

}  // namespace

extern "C" {

// The character argument has no name and is not logged, so the line carries six numbers, not
// seven.
int OpenPortAndSetting(int port, int protocol, int address, int baud, char, int dataBits,
                       int stopBits) {
  return Log("OpenPortAndSetting", port, protocol, address, baud, dataBits, stopBits);
}
int CommPortClose(void) { return Log("CommPortClose"); }
int CommandAutoPan(int on) { return Log("CommandAutoPan", on); }
int GeneralPT(int code) { return Log("GeneralPT", code); }
int CommandPower(int on, int n) { return Log("CommandPower", on, n); }
int CommandInit(void) { return Log("CommandInit"); }
int CommandClose(void) { return Log("CommandClose"); }
int GeneralPTEx(int address, int code) { return Log("GeneralPTEx", address, code); }
int CommandAutoPanEx(int address, int on) { return Log("CommandAutoPanEx", address, on); }
int CommandPowerEx(int address, int on, int n) { return Log("CommandPowerEx", address, on, n); }
// The pointer's value is left out, which keeps the line the same whatever window is passed.
int SetParentHwndPT(void*) { return Log("SetParentHwndPT"); }
// Logs only the four plain numbers and leaves both arrays unwritten, so a caller must not read
// them afterwards.
int HW_GetPresetInfo(int a, int*, int*, int d, int e, int f) {
  return Log("HW_GetPresetInfo", a, d, e, f);
}
int HW_ExtraFunctionSetting(int function, int value) {
  return Log("HW_ExtraFunctionSetting", function, value);
}
int HW_PresetPosSave(int preset) { return Log("HW_PresetPosSave", preset); }
int HW_ScanModeSetting(int mode) { return Log("HW_ScanModeSetting", mode); }
int HW_ScanGetLeftRightValue(int*, int*) { return Log("HW_ScanGetLeftRightValue"); }
int HW_ScanSetLeftRightValue(int mode, int left, int right, int speed) {
  return Log("HW_ScanSetLeftRightValue", mode, left, right, speed);
}
int HW_ScanValueRquest(void) { return Log("HW_ScanValueRquest"); }
int HW_ExtraDomeSetting(int kind) { return Log("HW_ExtraDomeSetting", kind); }
// Only the count is logged; the stops themselves are not read.
int HW_TourDataWrite(const int*, int count) { return Log("HW_TourDataWrite", count); }
int HW_SpeedControl(int panTilt, int zoomFocus) {
  return Log("HW_SpeedControl", panTilt, zoomFocus);
}

}  // extern "C"
