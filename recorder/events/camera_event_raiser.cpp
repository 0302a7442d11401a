/*
 * Builds one event record from what a camera reports, stamps it with the camera's bit and the
 * time, and decides by kind whether it is logged, posted or both. Motion is thinned out by the
 * camera's check interval, and a refused frame passes only if the shared latch lets it.
 */
#include "recorder/events/camera_event_raiser.h"

#include "common/config/event_action.h"
#include "platform/win/systime.h"

namespace events {

using namespace dvr::config;

namespace {
// Log kinds of the event log.
constexpr int kLogMotion = 3;
constexpr int kLogDisk = 5;
constexpr int kLogLoss = 6;
}  // namespace

tagALARM_EVENT CCameraEventRaiser::MakeEvent(int kind, int state, int act,
                                             int defaultBits) const {
  tagALARM_EVENT e;
  e.kind = kind;
  // The bit number wraps at 32 to keep the shift valid: camera 5 gives 0x20.
  e.cameraMask = 1u << (static_cast<unsigned>(cameraNumber_) % 32u);
  e.index = -1;
  e.state = state;
  e.act = act;
  e.defaultBits = defaultBits;
  e.time = core_->GetTimeSeconds();
  return e;
}

void CCameraEventRaiser::RaiseEvent(int kind, int state, int act, int defaultBits) {
  if (!core_) return;
  tagALARM_EVENT e = MakeEvent(kind, state, act, defaultBits);
  switch (kind) {
    case EK_CAMERA_MOVE:
      core_->Log(kLogMotion, e.cameraMask, 0,
                 core_->GetSkinText(kTextEvent) + " (" + core_->GetSkinText(kTextCameraMove) +
                     ")");
      // The log entry is written either way; act decides only about the post.
      if (act) core_->PostEvent(e);
      return;
    case EK_DISK_WARNING:
      if (diskWarning_ && !diskWarning_->TryRaise()) return;
      core_->Log(kLogDisk, e.cameraMask, 0, core_->GetSkinText(kTextDiskWarning));
      core_->PostEvent(e);
      return;
    case EK_LOSS:
    case EK_DISK:
      if (!act) return;
      core_->PostEvent(e);
      if (kind == EK_LOSS)
        core_->Log(kLogLoss, e.cameraMask, 0,
                   core_->GetSkinText(state == 1 ? kTextEvent : kTextLossEnded));
      return;
    case EK_MOTION:
      if (act) {
        RaiseMotion(e);
        return;
      }
      break;
    default:
      break;
  }
  // Reached by motion without act and by kinds that have no case above: their end, state 0, is not
  // posted.
  if (state) core_->PostEvent(e);
}

void CCameraEventRaiser::RaiseMotion(const tagALARM_EVENT& e) {
  if (e.state == 0) return;
  uint32_t now = core_->GetTickCount();
  // With an interval of 5000, motion logged at tick 10000 silences motion until 15000. Suppressed
  // motion does not move the tick, so lasting motion still reports once an interval.
  if (camera_ && motionLogTick_ != 0 &&
      win::TickDiff(now, motionLogTick_) < static_cast<uint32_t>(camera_->mdCheckInterval))
    return;
  core_->Log(kLogMotion, e.cameraMask, 0, core_->GetSkinText(kTextEvent));
  motionLogTick_ = now ? now : 1;
  core_->PostEvent(e);
}

}  // namespace events
