#pragma once
// IPtzOperations: the core's PTZ operations as the PTZ panels call them
// (the core's CCorePtz implements them over the driver). Camera -1 is the
// core's selected camera.
//
// User-interface thread.

#include <string>

namespace recorder {

class IPtzOperations {
 public:
  virtual ~IPtzOperations() = default;
  virtual int Move(int code, int start, int speed, int camera) = 0;
  virtual int AutoScan(bool on, int camera) = 0;
  virtual int Tour(bool on, int camera) = 0;
  virtual int Aux(int number, bool on, int camera) = 0;
  virtual int GotoPreset(int number, int camera) = 0;
  virtual int SetPreset(int number, int camera) = 0;
  virtual int SetSpeed(int value) = 0;
  // 1 Swivel, 2 TiltPack, 3 a network camera's own PTZ, 0 no PTZ,
  // negative failures (CPtzDriver).
  virtual int SelectCamera(int camera) = 0;
  virtual int Release() = 0;
  virtual bool IsAvailable(int camera) = 0;
  virtual std::string ProtocolName() = 0;
  virtual int UsesPreset() = 0;
  virtual int UsesTour() = 0;
  virtual int OptCommand(int index) = 0;
  virtual int SpeedLevels() = 0;
  virtual int DefaultSpeed() = 0;
  // The dome set-up (TiltPack only; 0 otherwise), HW_ calls of the library.
  virtual int SpeedControl(int panTilt, int zoomFocus) = 0;
  virtual int ScanMode(int mode) = 0;
  virtual int ExtraFunction(int function, int value) = 0;
  virtual int ScanSetLeftRight(int mode, int left, int right, int speed) = 0;
  virtual int ScanGetLeftRight(int* left, int* right) = 0;
  virtual int TourDataWrite(const int* stops, int count) = 0;
  virtual int ExtraDome(int kind) = 0;
  // The stored presets' and the tour stops' flags, `count` of each.
  virtual int GetPresetInfo(int* presets, int* tourStops, int count) = 0;
  // A network camera's own outputs and inputs (0 for other cameras), and
  // the mask of its outputs sent to it (OUT1 = 1, OUT2 = 2).
  virtual int OutputCount(int camera) = 0;
  virtual int InputCount(int camera) = 0;
  virtual int SendOutputs(int mask, int camera) = 0;
};

}  // namespace recorder
