#pragma once
// The channel's motion, pre-event and event ports over the recorder's
// motion detector, pre-event store and camera event raiser.

#include "recorder/channel/channel_ports.h"
#include "recorder/events/camera_event_raiser.h"
#include "recorder/events/pre_event_store.h"
#include "recorder/motion/motion_detector.h"

namespace recorder {

class MotionPort final : public channel::IMotionCheck {
 public:
  // The camera record is read at every frame; it must not be null.
  MotionPort(const dvr::config::tagCAMERA_CONFIG* camera) : camera_(camera), detector_(camera) {}
  int DetectMotion(int flags, int pixelFormat, int width, int height, uint8_t* data,
                   uint32_t length, int checkCheat) override;

 private:
  const dvr::config::tagCAMERA_CONFIG* camera_;
  motion::CMotionDetector detector_;
};

class PreEventPort final : public channel::IPreEventStore {
 public:
  explicit PreEventPort(const dvr::config::tagCAMERA_CONFIG* camera) : store_(camera) {}
  void KeepPreEventFrame(int saving, const win::SYSTEMTIME& time, int width, int height, int kind,
                         int keyFlag, int sequence, const uint8_t* data, uint32_t length,
                         int postEventCounter) override;
  const channel::PreEventFrame* TakePreEventFrame(int flush) override;

 private:
  events::CPreEventStore store_;
  channel::PreEventFrame handed_;  // the frame handed out last
};

class EventRaiserPort final : public channel::IEventRaiser {
 public:
  EventRaiserPort(int cameraNumber, const dvr::config::tagCAMERA_CONFIG* camera,
                  events::ICameraEventCore* core, events::CDiskWarningLatch* diskWarning)
      : raiser_(cameraNumber, camera, core, diskWarning) {}
  void RaiseEvent(int kind, int state, int act, int defaultBits) override {
    raiser_.RaiseEvent(kind, state, act, defaultBits);
  }

 private:
  events::CCameraEventRaiser raiser_;
};

}  // namespace recorder
