// The core's side of the events: what the cameras' raisers need of it, the
// view and relay actions of the event dispatcher, and the channels' reports.
#include <ctime>

#include "common/config/event_action.h"
#include "recorder/recorder_core.h"
#include "recorder/recorder_messages.h"
#include "recorder/skin_text.h"

using events::CEventDispatcher;
using events::tagALARM_EVENT;

namespace recorder {

int CRecorderCore::PostEvent(const tagALARM_EVENT& event) {
  return dispatcher_ ? dispatcher_->PostEvent(event) : 0;
}

void CRecorderCore::RaiseStartupEvent() {
  tagALARM_EVENT event;
  event.kind = dvr::config::EK_STARTUP;
  event.index = -1;
  event.state = 1;
  event.act = 1;
  event.time = GetTimeSeconds();
  dispatcher_->QueueEvent(event);
}

std::string CRecorderCore::GetSkinText(int id) { return recorder::GetSkinText(id); }
uint32_t CRecorderCore::GetTickCount() { return win::GetTickCount(); }
uint32_t CRecorderCore::GetTimeSeconds() { return static_cast<uint32_t>(std::time(nullptr)); }

void CRecorderCore::ShowCameraAlone(int camera) { screen_.ShowCameraAlone(camera); }
void CRecorderCore::HighlightView(int camera) { screen_.HighlightView(camera); }

// The wall display program is not part of this system yet.
void CRecorderCore::ShowPopup(int, int, int) {}

void CRecorderCore::PulseRelay(int relay, int durationMs) {
  if (relays_) relays_->Pulse(relay, durationMs);
}

void CRecorderCore::DrainEvents() {
  KillTimer(kTimerEventDrain);
  dispatcher_->OnDrainTimer();
  if (running_) SetTimer(kTimerEventDrain, static_cast<int>(CEventDispatcher::kDrainPeriod));
}

// The holiday table is not kept yet: every day follows the weekly schedule.
int CRecorderCore::HolidayMode(int, const win::SYSTEMTIME&) { return -1; }

void CRecorderCore::ReportRecording(int channel, int indicator) {
  PostToOwner(WM_RECORDING_STATE, static_cast<uintptr_t>(channel), indicator);
}

void CRecorderCore::ReportLoss(int channel, int loss) {
  PostToOwner(WM_LOSS_STATE, static_cast<uintptr_t>(channel), loss);
}

}  // namespace recorder
