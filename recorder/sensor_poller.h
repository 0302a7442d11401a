#pragma once
// CSensorPoller: reads the 32 sensor inputs every 100 ms tick of the core,
// re-reads each used sensor once its CheckInterval has passed, marks the
// linked cameras for recording and hands every accepted reading that is
// active or changed to the core. The first 50 ticks in the life of the
// poller read nothing (the board settles); a stop and a later start do not
// wait again. Only the user-interface thread uses it.
//
// A camera's mark stays while any active sensor links it: a sensor's end
// clears it only when no other sensor holds the camera.

#include <array>
#include <cstdint>
#include <functional>

#include "common/config/camera_config.h"

namespace recorder {

class ISensorCore {
 public:
  virtual ~ISensorCore() = default;
  // 0 none, 1 sensor alarm, 2 forced save.
  virtual void SetSensorMark(int camera, int mark) = 0;
  virtual void OnSensorChanged(int sensor, int state, bool changed, int linkedCount,
                               const int32_t* linkFlags) = 0;
};

class CSensorPoller {
 public:
  static constexpr int kSensors = 32;
  static constexpr int kSettleTicks = 50;
  // Fills `count` flags (non-zero: input active); 0 when the read failed.
  using InputReader = std::function<int(int* flags, int count)>;

  CSensorPoller(const dvr::config::tagSENSOR_CONFIG* sensors, int count);

  void Start(InputReader inputs, ISensorCore* core);
  void Stop();
  // One 100 ms tick at the tick count `now`.
  void Tick(uint32_t now);
  // A state reported from outside (the network server), taken as an
  // accepted reading of the sensor.
  void Report(int sensor, bool active, uint32_t now);

  // The last value read per input, before inversion.
  void GetRawInputs(uint8_t out[kSensors]) const;
  // Per configured sensor 1 while it is active (a sensor not read yet is
  // not active); the rest 0.
  void GetStates(uint8_t out[kSensors]) const;
  // -1 before the first accepted reading, then 0 or 1.
  int state(int sensor) const {
    return sensor >= 0 && sensor < kSensors ? state_[sensor] : -1;
  }

 private:
  void Accept(int sensor, int state, uint32_t now);
  void MarkCameras(int sensor, int state);

  const dvr::config::tagSENSOR_CONFIG* sensors_;
  int count_;
  InputReader inputs_;
  ISensorCore* core_ = nullptr;
  int settleTicks_ = 0;
  std::array<uint8_t, kSensors> raw_{};
  std::array<int, kSensors> state_;
  std::array<uint32_t, kSensors> lastRead_{};
  // Per camera the sensors whose active state holds its mark.
  std::array<uint32_t, dvr::config::kMaxCameras> holders_{};
};

}  // namespace recorder
