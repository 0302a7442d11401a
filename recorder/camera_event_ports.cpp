/*
 * Passes the channel's port calls on to the motion detector and the pre-event store, converting
 * sizes and kinds to the types these take. Frames go into the store through KeepPreEventFrame and
 * come back one per call of TakePreEventFrame. The port holds the description of the frame it last
 * gave out.
 */
#include "recorder/camera_event_ports.h"

#include "recorder/motion/camera_motion.h"

using events::tagPREEVENT_FRAME;
using motion::DetectCameraMotion;

namespace recorder {

// The detector takes CheckCheat from the camera record itself.
int MotionPort::DetectMotion(int flags, int pixelFormat, int width, int height, uint8_t* data,
                             uint32_t length, int) {
  return DetectCameraMotion(&detector_, *camera_, flags, pixelFormat, width, height, data, length);
}

void PreEventPort::KeepPreEventFrame(int saving, const win::SYSTEMTIME& time, int width,
                                     int height, int kind, int keyFlag, int sequence,
                                     const uint8_t* data, uint32_t length, int postEventCounter) {
  store_.KeepPreEventFrame(saving, time, static_cast<uint32_t>(width),
                           static_cast<uint32_t>(height), static_cast<uint8_t>(kind), keyFlag,
                           sequence, data, length, postEventCounter);
}

const channel::PreEventFrame* PreEventPort::TakePreEventFrame(int flush) {
  const tagPREEVENT_FRAME* slot = store_.TakePreEventFrame(flush);
  if (slot == nullptr) return nullptr;
  // The picture bytes are not copied: data points into the store's slot. The next frame taken
  // overwrites handed_, so a caller must finish with one before asking for another.
  handed_ = {.time = slot->time,
             .width = slot->width,
             .height = slot->height,
             .length = slot->length,
             .data = slot->data.data(),
             .sequence = slot->sequence,
             .kind = slot->kind,
             .keyFlag = slot->keyFlag};
  return &handed_;
}

}  // namespace recorder
