/*
 * Turns raw input flags into sensor states and camera marks. Tick and Report both end in Accept,
 * which stores the state and time, then updates the marks before telling the core. The marks
 * depend on a bit per sensor kept for each camera. Start supplies the reader and the core; Stop
 * drops both but leaves states and bits as they are.
 */
#include "recorder/sensor_poller.h"

#include <algorithm>

#include "platform/win/systime.h"

namespace recorder {

using dvr::config::kMaxCameras;

CSensorPoller::CSensorPoller(const dvr::config::tagSENSOR_CONFIG* sensors, int count)
    : sensors_(sensors), count_(std::clamp(count, 0, kSensors)) {
  // -1 matches no reading, so the first one always counts as a change.
  state_.fill(-1);
}

void CSensorPoller::Start(InputReader inputs, ISensorCore* core) {
  inputs_ = std::move(inputs);
  core_ = core;
}

void CSensorPoller::Stop() {
  inputs_ = nullptr;
  core_ = nullptr;
}

void CSensorPoller::Tick(uint32_t now) {
  if (settleTicks_ < kSettleTicks) {
    ++settleTicks_;
    return;
  }
  if (!inputs_ || sensors_ == nullptr) return;
  int flags[kSensors] = {};
  if (inputs_(flags, kSensors) == 0) return;
  for (int s = 0; s < count_; ++s) {
    const dvr::config::tagSENSOR_CONFIG& sensor = sensors_[s];
    if (sensor.use == 0) continue;
    const uint32_t interval = static_cast<uint32_t>(std::max(sensor.checkInterval, 0));
    if (win::TickDiff(now, lastRead_[s]) <= interval) continue;
    const int raw = flags[s] != 0 ? 1 : 0;
    raw_[s] = static_cast<uint8_t>(raw);
    // Type 1 inverts the input: a raw 1 is stored as state 0.
    Accept(s, sensor.type == 1 ? 1 - raw : raw, now);
  }
}

void CSensorPoller::Report(int sensor, bool active, uint32_t now) {
  if (sensor >= 0 && sensor < count_ && sensors_ != nullptr) Accept(sensor, active ? 1 : 0, now);
}

void CSensorPoller::Accept(int s, int state, uint32_t now) {
  const bool changed = state != state_[s];
  state_[s] = state;
  // A report also sets this time, so the next poll of the sensor waits a full interval.
  lastRead_[s] = now;
  // Active readings pass even when unchanged; a repeated inactive one stops here.
  if (core_ == nullptr || (state != 1 && !changed)) return;
  MarkCameras(s, state);
  core_->OnSensorChanged(s, state, changed, sensors_[s].linkedCount,
                         sensors_[s].linkedCameras);
}

void CSensorPoller::MarkCameras(int s, int state) {
  const dvr::config::tagSENSOR_CONFIG& sensor = sensors_[s];
  const uint32_t bit = 1u << s;
  const int mark = state == 1 ? (sensor.forceSave != 0 ? 2 : 1) : 0;
  int linked = 0;
  for (int camera = 0; camera < kMaxCameras && linked < sensor.linkedCount; ++camera) {
    if (sensor.linkedCameras[camera] != 1) continue;
    ++linked;
    if (mark != 0) {
      // Sensors 0 and 3 on one camera give bits 1001; when 0 ends, 1000 remains and the mark stays
      // until 3 ends.
      holders_[camera] |= bit;
      core_->SetSensorMark(camera, mark);
    } else if ((holders_[camera] &= ~bit) == 0) {
      core_->SetSensorMark(camera, 0);
    }
  }
}

void CSensorPoller::GetRawInputs(uint8_t out[kSensors]) const {
  std::copy(raw_.begin(), raw_.end(), out);
}

void CSensorPoller::GetStates(uint8_t out[kSensors]) const {
  for (int s = 0; s < kSensors; ++s) out[s] = s < count_ && state_[s] == 1 ? 1 : 0;
}

}  // namespace recorder
