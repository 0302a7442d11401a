// The engine's sensor inputs and relay outputs: the sensor poller and the
// relay controller on their 100 ms timers, and what their changes do.
#include <cstdio>

#include "common/config/config_file.h"
#include "common/config/event_action.h"
#include "recorder/recorder_engine.h"
#include "recorder/recorder_messages.h"

using events::tagALARM_EVENT;

namespace recorder {

namespace {

constexpr int kLogSensor = 2;
constexpr int kLogRelay = 8;
constexpr int kIoPeriodMs = 100;
// A poll may come up to half a period late: while the screen is drawn, the
// thread is woken thirty times a second anyway, and the polls come in those
// wakes instead of waking it ten more times. They still come ten a second.
constexpr int kIoLateMs = kIoPeriodMs / 2;

// Skin texts of the log lines.
constexpr int kTextSensor = 64, kTextRelay = 63, kTextOn = 44, kTextOff = 45;

}  // namespace

void CRecorderEngine::CreateIo() {
  const dvr::config::tagSYSTEM_CONFIG& s = *system_;
  relays_ = std::make_unique<CRelayController>(
      s.relayCount, [this](const int* states, int count) { board_.SetRelays(states, count); });
  relays_->SetObserver([this](int relay, int state) { OnRelayChanged(relay, state); });
  ReloadRelaySchedule();
  sensors_ = std::make_unique<CSensorPoller>(config_.GetSensorRecords(), s.sensorCount);
  notices_.SetIoStates(this);
}

void CRecorderEngine::StartIo() {
  sensors_->Start([this](int* flags, int count) { return board_.QuerySensors(flags, count); },
                  this);
  SetTimer(kTimerSensors, kIoPeriodMs, kIoLateMs);
  SetTimer(kTimerRelays, kIoPeriodMs, kIoLateMs);
}

void CRecorderEngine::StopIo() {
  KillTimer(kTimerSensors);
  KillTimer(kTimerRelays);
  if (sensors_) sensors_->Stop();
}

void CRecorderEngine::ReloadRelaySchedule() {
  if (relays_) relays_->LoadSchedule(dvr::config::ConfigFile(config_.FilePath()));
}

void CRecorderEngine::PulseRelay(int relay, int durationMs) {
  if (relays_) relays_->Pulse(relay, durationMs);
}

void CRecorderEngine::SetRelay(int relay, bool on) {
  if (relays_ && relay >= 0 && relay < system_->relayCount) relays_->Pulse(relay, on ? -1 : 0);
}

int CRecorderEngine::ReportSensor(int sensor, bool active) {
  if (!sensors_ || sensor < 0 || sensor >= system_->sensorCount) return 0;
  sensors_->Report(sensor, active, win::GetTickCount());
  return 1;
}

void CRecorderEngine::OnSensorChanged(int sensor, int state, bool changed, int linkedCount,
                                      const int32_t* linkFlags) {
  NotifyOwner(WM_SENSOR_STATE, static_cast<uintptr_t>(sensor), state);
  uint32_t mask = 0;
  for (int camera = 0, linked = 0; camera < 32 && linked < linkedCount; ++camera) {
    if (linkFlags[camera] != 1) continue;
    ++linked;
    mask |= 1u << camera;
  }
  if (state == 0) return;
  tagALARM_EVENT event;
  event.kind = dvr::config::EK_SENSOR;
  event.cameraMask = mask;
  event.index = sensor;
  event.state = state;
  event.act = changed ? 1 : 0;
  event.time = GetTimeSeconds();
  PostEvent(event);
  if (changed) Log(kLogSensor, mask, sensor, GetSkinText(kTextSensor) + " " + GetSkinText(kTextOn));
}

void CRecorderEngine::OnRelayChanged(int relay, int state) {
  NotifyOwner(WM_RELAY_STATE, static_cast<uintptr_t>(relay), state);
  notices_.SendRelayNotice(relay, state);
  Log(kLogRelay, 0, relay,
      GetSkinText(kTextRelay) + " " + GetSkinText(state != 0 ? kTextOn : kTextOff));
}

void CRecorderEngine::GetIoStates(uint8_t sensors[32], uint8_t relays[16]) const {
  if (sensors_) sensors_->GetStates(sensors);
  if (relays_) relays_->GetStates(relays);
}

void CRecorderEngine::GetRawInputs(uint8_t inputs[32]) const {
  if (sensors_) sensors_->GetRawInputs(inputs);
}

}  // namespace recorder
