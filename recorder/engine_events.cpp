// The engine's side of the events: what the cameras' raisers need of it, the
// relay actions of the event dispatcher, and the channels' reports.
#include <ctime>

#include "common/config/config_file.h"
#include "common/config/event_action.h"
#include "platform/win/systime.h"
#include "recorder/date_warning.h"
#include "recorder/recorder_engine.h"
#include "recorder/recorder_messages.h"
#include "recorder/skin_text.h"

using events::CEventDispatcher;
using events::tagALARM_EVENT;

namespace recorder {

// Answers 0, the dispatcher's own result for an event it did not queue, while no dispatcher
// exists.
int CRecorderEngine::PostEvent(const tagALARM_EVENT& event) {
  return dispatcher_ ? dispatcher_->PostEvent(event) : 0;
}

void CRecorderEngine::RaiseStartupEvent() {
  tagALARM_EVENT event;
  event.kind = dvr::config::EK_STARTUP;
  event.index = -1;
  event.state = 1;
  event.act = 1;
  event.time = GetTimeSeconds();
  dispatcher_->QueueEvent(event);
}

std::string CRecorderEngine::GetSkinText(int id) { return recorder::GetSkinText(id); }
uint32_t CRecorderEngine::GetTickCount() { return win::GetTickCount(); }
uint32_t CRecorderEngine::GetTimeSeconds() { return static_cast<uint32_t>(std::time(nullptr)); }

// The timer is stopped for the drain, whose actions may sleep, and set afresh afterwards, so the
// next period counts from the end of the work.
void CRecorderEngine::DrainEvents() {
  KillTimer(kTimerEventDrain);
  dispatcher_->OnDrainTimer();
  // Once the engine is halted the timer must stay dead; setting it here would undo the KillTimer
  // in Halt.
  if (!running_) return;
  SetTimer(kTimerEventDrain, static_cast<int>(CEventDispatcher::kDrainPeriod));
  // An empty queue has nothing for the next tick; a record queued from now
  // on wakes the timer (its wake is queued behind this call).
  if (dispatcher_->GetQueuedCount() == 0) timers_.HoldTimer(kTimerEventDrain);
}

// Events may be queued from other threads, so the timer is not touched here: the queued call
// resumes it on the engine's own thread.
void CRecorderEngine::WakeEventDrain() {
  QMetaObject::invokeMethod(
      this, [this] { timers_.ResumeTimer(kTimerEventDrain); }, Qt::QueuedConnection);
}

int CRecorderEngine::HolidayMode(int camera, const win::SYSTEMTIME& now) {
  return holidays_.Mode(camera, now.wHour);
}

void CRecorderEngine::UpdateHolidays() {
  holidays_.Update(win::GetLocalTime(), dvr::config::ConfigFile(config_.FilePath()));
}

bool CRecorderEngine::IsDateWarningDue() const { return IsDateWarningDueAt(std::time(nullptr)); }

bool CRecorderEngine::IsDateWarningDueAt(std::time_t now) const {
  return system_ != nullptr &&
         DateWarningDue(system_->dateWarningUse != 0, system_->dateWarningTerm, dateWarningStart_,
                        now);
}

// Makes the present minute the new start, in the configuration file as well as in memory, so that
// the term begins again now and still does after a restart. Does nothing while the warning is
// switched off.
void CRecorderEngine::RestartDateWarning() {
  if (system_ == nullptr || system_->dateWarningUse == 0) return;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  config_.SaveDateWarningStart(local);
  dvr::config::ConfigFile(config_.FilePath())
      .WriteString("System", "DATEWARNING_TIME",
                   std::to_string(local.tm_hour) + ", " + std::to_string(local.tm_min));
  // The file keeps only hour and minute, so the seconds are dropped here too: at 14:35:50 both the
  // file and dateWarningStart_ say 14:35:00.
  local.tm_sec = 0;
  local.tm_isdst = -1;
  dateWarningStart_ = std::mktime(&local);
}

void CRecorderEngine::ReportRecording(int channel, int indicator) {
  PostToOwner(WM_RECORDING_STATE, static_cast<uintptr_t>(channel), indicator);
}

void CRecorderEngine::ReportLoss(int channel, int loss) {
  PostToOwner(WM_LOSS_STATE, static_cast<uintptr_t>(channel), loss);
}

}  // namespace recorder
