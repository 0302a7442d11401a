#pragma once
// CCameraEventRaiser: turns what a camera view sees (motion, a moved or
// covered camera, video loss and its end, a database that refuses frames)
// into event records for the dispatcher and into event-log entries.

#include <cstdint>
#include <string>
#include <string_view>

#include "common/config/camera_config.h"
#include "recorder/events/alarm_event.h"
#include "recorder/events/disk_warning_latch.h"

namespace events {

// What the raiser needs of the recorder core.
class ICameraEventCore {
 public:
  virtual ~ICameraEventCore() = default;
  // The core's log operation (log kind, camera mask, sub-kind, text).
  virtual int Log(int kind, uint32_t cameraMask, int32_t subKind, std::string_view text) = 0;
  // The core's post operation, on to CEventDispatcher::PostEvent.
  virtual int PostEvent(const tagALARM_EVENT& event) = 0;
  virtual std::string GetSkinText(int id) = 0;
  virtual uint32_t GetTickCount() = 0;
  virtual uint32_t GetTimeSeconds() = 0;  // seconds since 1970, UTC
};

class CCameraEventRaiser {
 public:
  // Skin texts of the log entries.
  static constexpr int kTextEvent = 44;      // motion, loss began, camera move
  static constexpr int kTextLossEnded = 45;
  static constexpr int kTextCameraMove = 46;
  static constexpr int kTextDiskWarning = 62;

  // `camera` may be null (a view without camera record: no motion limit).
  CCameraEventRaiser(int cameraNumber, const dvr::config::tagCAMERA_CONFIG* camera,
                     ICameraEventCore* core, CDiskWarningLatch* diskWarning)
      : cameraNumber_(cameraNumber), camera_(camera), core_(core), diskWarning_(diskWarning) {}

  void RaiseEvent(int kind, int state, int act, int defaultBits);

 private:
  tagALARM_EVENT MakeEvent(int kind, int state, int act, int defaultBits) const;
  void RaiseMotion(const tagALARM_EVENT& e);

  int cameraNumber_;
  const dvr::config::tagCAMERA_CONFIG* camera_;
  ICameraEventCore* core_;
  CDiskWarningLatch* diskWarning_;
  uint32_t motionLogTick_ = 0;  // 0: no motion logged yet
};

}  // namespace events
