// The engine's start, its timers and command worker, and the stop.

#include <algorithm>
#include <cstdio>

#include "common/shell/pump.h"
#include "common/worker_thread.h"
#include "platform/win/systime.h"
#include "recorder/recorder_engine.h"
#include "recorder/recorder_messages.h"
#include "recorder/timer_rules.h"

using dvr::WaitForThreadPumping;
using dvr::WorkerThread;
using events::CEventDispatcher;

namespace recorder {

namespace {

constexpr int kWorkerWaitMs = 3000;

// SCR_AutoChange and OutCCTVInterval are seconds.
int SecondsToPeriod(int seconds) { return std::max(1, seconds) * 1000; }

}  // namespace

// The timer itself gets at least 1 ms and no negative lateness; timerPeriods_ keeps the period as
// it was asked for.
void CRecorderEngine::SetTimer(int id, int periodMs, int lateMs) {
  timers_.SetTimer(static_cast<win::UINT>(id), static_cast<win::UINT>(std::max(1, periodMs)),
                   static_cast<win::UINT>(std::max(0, lateMs)));
  timerPeriods_[id] = periodMs;
}

void CRecorderEngine::KillTimer(int id) { timers_.KillTimer(static_cast<win::UINT>(id)); }

bool CRecorderEngine::IsTimerArmed(int id) const {
  return timers_.IsRunning(static_cast<win::UINT>(id));
}

// KillTimer leaves the entry in timerPeriods_, so the armed test comes first. It also keeps at()
// from throwing for a timer that was never set.
int CRecorderEngine::TimerPeriod(int id) const {
  return IsTimerArmed(id) ? timerPeriods_.at(id) : 0;
}

void CRecorderEngine::ReportVolumes() {
  if (owner_ == nullptr) return;
  int volumes = 0, current = 0;
  if (database_.GetCurrVolumeNo(&volumes, &current)) {
    NotifyOwner(WM_DB_VOLUME, volumes, current);
  }
  NotifyOwner(WM_DB_DAYCOUNT, database_.GetDayCountOfSavedData(), 0);
}

// The settings, the dispatcher and the sensor poller are used unchecked on this path, so they must
// have been created before. An audio manager must exist by now as well if commands are to be
// served, because the worker looks for it just once.
void CRecorderEngine::Start() {
  // Before the board starts: its first frames already follow today's
  // holidays (a camera off for the hour stores none of them).
  UpdateHolidays();
  board_.StartPreview(0);
  board_.StartCapture(-1);
  running_ = true;
  // A second start keeps the running worker (replacing it would wait for a
  // worker that sleeps until told to stop), and never takes back a stop
  // already asked of it.
  if (!commandWorker_) {
    commandStop_ = false;
    commandWorker_ = std::make_unique<WorkerThread>([this] { CommandWorker(); });
  }
  const dvr::config::tagSYSTEM_CONFIG& s = *system_;
  SetTimer(kTimerAutoShutdown, 30000);
  SetTimer(kTimerSpotSequence, SecondsToPeriod(s.spotOutInterval));
  // Selects the first camera now instead of after a whole interval.
  StepSpotSequence();
  SetTimer(kTimerTextExpiry, 1000);
  if (s.dateWarningUse != 0) SetTimer(kTimerDateWarning, 60000);
  SetTimer(kTimerTail, 25);
  // Holds the 25 ms timer straight away when the remote network is off.
  PaceTimerTail();
  SetTimer(kTimerHolidays, 1000);
  dispatcher_->Start(localAddress_);
  SetTimer(kTimerEventDrain, static_cast<int>(CEventDispatcher::kDrainPeriod));
  StartIo();
}

// Ignored before Start and after Halt, so a late request cannot leave a timer running on a stopped
// engine.
void CRecorderEngine::StartScreenSequence() {
  if (running_) SetTimer(kTimerScreenSequence, SecondsToPeriod(system_->screenAutoChange));
}

void CRecorderEngine::StopScreenSequence() { KillTimer(kTimerScreenSequence); }

// An activityTick_ of 0 means that no activity is being watched. The first activity therefore arms
// the 10 s check, and later ones merely move the tick.
void CRecorderEngine::NoteUserActivity() {
  if (system_ == nullptr || system_->logoffTime < 1) return;
  if (activityTick_ == 0) SetTimer(kTimerLogoff, 10000);
  // A real tick count of 0 is stored as 1, or it would read as no activity.
  activityTick_ = std::max<uint32_t>(1, win::GetTickCount());
}

void CRecorderEngine::ForgetUserActivity() {
  KillTimer(kTimerLogoff);
  activityTick_ = 0;
}

void CRecorderEngine::SetSpotCamera(int camera, int dwellMs) {
  KillTimer(kTimerSpotDwell);
  if (camera < 0 || camera >= channels_ || !host_.CameraShows(camera)) return;
  board_.SelectCameraOut(camera);
  // The sequence later searches from the next camera: after camera 4 the position is 5.
  spotPosition_ = camera + 1;
  // The sequence pauses so that it cannot switch the output away during the dwell; the dwell
  // timer's tick starts it again.
  KillTimer(kTimerSpotSequence);
  SetTimer(kTimerSpotDwell, dwellMs);
}

// The cases leave by break, not return, because each tick, whichever timer it came from, must also
// run the tail below.
void CRecorderEngine::OnTimer(int id) {
  switch (id) {
    case kTimerScreenSequence:
      host_.NextPage(true);
      break;
    case kTimerAutoShutdown:
      CheckAutoShutdown();
      break;
    case kTimerLogoff:
      CheckLogoff();
      break;
    case kTimerDateWarning: {
      int volumes = 0, current = 0;
      // Repeated each minute for as long as the warning is due and the volume numbers can be read.
      if (IsDateWarningDue() && database_.GetCurrVolumeNo(&volumes, &current)) {
        NotifyOwner(WM_DB_VOLUME, volumes, current);
      }
      break;
    }
    case kTimerSpotSequence:
      StepSpotSequence();
      break;
    case kTimerSpotDwell:
      // The dwell happens once, so its timer ends itself. Setting the sequence timer anew gives
      // the camera now on the output one more full interval.
      KillTimer(kTimerSpotSequence);
      KillTimer(kTimerSpotDwell);
      SetTimer(kTimerSpotSequence, SecondsToPeriod(system_->spotOutInterval));
      break;
    case kTimerEventDrain:
      DrainEvents();
      break;
    case kTimerRelays:
      if (relays_) relays_->Tick(win::GetTickCount());
      break;
    case kTimerSensors:
      if (sensors_) sensors_->Tick(win::GetTickCount());
      break;
    case kTimerHolidays:
      UpdateHolidays();
      break;
    case kTimerTextExpiry:
      host_.ExpireTexts();
      break;
    default:  // 707 drives the tail
      break;
  }
  RunTimerTail();
}

void CRecorderEngine::RunTimerTail() {
  if (system_ != nullptr && system_->remoteNetUse != 0 && siblings_.HeartbeatSilent()) {
    siblings_.NoteHeartbeat();
    siblings_.FindOrStartProgram(kRemoteGateProgram, 1, 0);
  }
  // A notice raised between reading and clearing its flag must not be lost.
  for (int b = 0; b < kBoardNotices; ++b) {
    if (host_.TakeBoardNotice(b)) board_.ResetDevice(b);
  }
  PaceTimerTail();
}

// The fast timer is needed only to watch the remote program's heartbeat. Without the remote
// network it is held, and the board notices are picked up by the other timers' ticks or by
// WakeTimerTail.
void CRecorderEngine::PaceTimerTail() {
  const auto id = static_cast<win::UINT>(kTimerTail);
  if (system_ != nullptr && system_->remoteNetUse != 0)
    timers_.ResumeTimer(id);
  else
    timers_.HoldTimer(id);
}

// Hands the work to the engine's thread. Whether the timer is armed is tested when the call runs,
// not when it is queued, so a wake that arrives after Halt does nothing.
void CRecorderEngine::WakeTimerTail() {
  QMetaObject::invokeMethod(
      this, [this] { if (IsTimerArmed(kTimerTail)) RunTimerTail(); }, Qt::QueuedConnection);
}

void CRecorderEngine::CheckAutoShutdown() {
  if (system_->autoShutDown == 0 || !AutoShutdownDue(system_->autoShutDownTime, win::GetLocalTime())) {
    return;
  }
  KillTimer(kTimerAutoShutdown);  // at most once a run
  PostToOwner(WM_SYSTEM_SHUTDOWN, 0, 0);
}

void CRecorderEngine::CheckLogoff() {
  if (system_->logoffTime <= 0 || activityTick_ == 0) {
    KillTimer(kTimerLogoff);
  } else if (LogoffDue(system_->logoffTime, activityTick_, win::GetTickCount())) {
    KillTimer(kTimerLogoff);
    // Back to 0, so that the next activity arms the timer again in NoteUserActivity.
    activityTick_ = 0;
    NotifyOwner(WM_LOGOFF, 0, 0);
  }
}

void CRecorderEngine::StepSpotSequence() {
  const int camera =
      NextSpotCamera(spotPosition_, channels_, [this](int c) { return host_.CameraShows(c); });
  // No camera can be shown: the output and the position stay as they are until the next step.
  if (camera < 0) return;
  spotPosition_ = camera + 1;
  board_.SelectCameraOut(camera);
}

// A full queue refuses the command at once rather than making the caller wait; false means that it
// was not taken.
bool CRecorderEngine::QueueCommand(const tagCORE_COMMAND& command) {
  std::lock_guard guard(commandLock_);
  if (commands_.size() >= kCommandLimit) return false;
  commands_.push_back(command);
  commandReady_.notify_one();
  return true;
}

size_t CRecorderEngine::QueuedCommands() {
  std::lock_guard guard(commandLock_);
  return commands_.size();
}

void CRecorderEngine::CreateAudioManager() { audio_ = std::make_unique<CAudioManager>(); }

void CRecorderEngine::CommandWorker() {
  // The commands are audio modes and packets; without an audio manager
  // there is nothing to serve them, and they wait in the queue.
  CAudioManager* audio = audio_.get();
  // The pointer was read once and is used until the thread ends, so the worker must be stopped
  // before Close destroys the audio manager.
  if (audio == nullptr) return;
  for (;;) {
    tagCORE_COMMAND command;
    {
      std::unique_lock lock(commandLock_);
      commandReady_.wait(lock, [this] { return commandStop_ || !commands_.empty(); });
      // A stop goes ahead of waiting commands, which stay in the queue unserved.
      if (commandStop_) return;
      // Copied out under the lock and served after it is released, so that playing a packet does
      // not hold up QueueCommand.
      command = commands_.front();
      commands_.pop_front();
    }
    switch (command.code) {
      case 6: audioMode_ = 1; audio->CloseRemoteOutput(); break;
      case 7: audioMode_ = 2; break;
      case 8: audioMode_ = 3; break;
      case 9: audioMode_ = 0; audio->CloseRemoteOutput(); break;
      default:
        // The length comes with the command, so it is cut to the size of the data array before
        // anything is read.
        audio->PlayRemote(command.data, static_cast<int>(std::min<uint32_t>(
                                            command.length, sizeof command.data)));
    }
  }
}

// Clearing running_ first keeps DrainEvents and StartScreenSequence from arming their timers again
// behind the loop.
void CRecorderEngine::Halt() {
  running_ = false;
  for (int id : {kTimerHolidays, kTimerTail, kTimerAutoShutdown, kTimerSpotSequence,
                 kTimerSpotDwell, kTimerTextExpiry, kTimerDateWarning, kTimerScreenSequence,
                 kTimerEventDrain}) {
    KillTimer(id);
  }
  StopIo();
  dispatcher_->Stop();
}

void CRecorderEngine::WakeCommandWorkerToStop() {
  std::lock_guard guard(commandLock_);
  // Set under the lock: otherwise the worker could test the flag, miss the notification and then
  // sleep on.
  commandStop_ = true;
  commandReady_.notify_all();
}

// Waits up to three seconds for the worker while messages go on being handled on this thread.
void CRecorderEngine::StopCommandWorker() {
  WakeCommandWorkerToStop();
  if (!WaitForThreadPumping(commandWorker_.get(), kWorkerWaitMs, shell::PumpMessages)) {
    std::fprintf(stderr, "Recorder: the command worker did not end within %d ms\n",
                 kWorkerWaitMs);
  }
  commandWorker_.reset();
}

void CRecorderEngine::Close(int mode, bool keepWindow) {
  CloseSiblings(keepWindow);
  if (system_ != nullptr && (mode == kExitForShutdown || system_->watchdogOption != 0)) {
    board_.SetupWatchdog(0, 60, 0);
  }
  // Has to come before board_.Close(), because the controller switches the outputs through the
  // board.
  if (relays_) relays_->Reset();  // no relay stays on after the recorder
  // The notices let go of the engine's input and output states before the objects that supply them
  // are destroyed.
  notices_.SetIoStates(nullptr);
  sensors_.reset();
  relays_.reset();
  board_.Close();
  audio_.reset();  // no capture thread plays any more
  audioMode_ = 0;
  database_.CloseSaveDataBase();
  databaseOpen_ = false;
}

}  // namespace recorder
