// The core's side of the events: what the cameras' raisers need of it, and
// the view and relay actions of the event dispatcher.
#include <ctime>

#include "common/config/event_action.h"
#include "recorder/recorder_core.h"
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

void CRecorderCore::HighlightView(int camera) {
  if (camera >= 0 && camera < channels_ && views_[camera]) views_[camera]->view().SetHighlight(true);
}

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

}  // namespace recorder
