#pragma once
// CCameraChannel: what the core keeps of one of its views: the channel's
// recording logic (CChannelRecorder) with the ports it records through (its
// own motion detector, pre-event store and event raiser among them), and
// the Qt view drawn over it. The spare view of a 32-channel system and the
// ninth view of an 8-channel one are channels without a camera record.

#include <memory>

#include <QWidget>

#include "common/config/camera_config.h"
#include "common/config/system_config.h"
#include "recorder/channel/channel_recorder.h"
#include "recorder/channel/channel_view.h"
#include "recorder/channel/overlay_text_manager.h"
#include "recorder/channel/renderer.h"
#include "recorder/camera_event_ports.h"

class CEncoderPool;

namespace recorder {

// What every channel shares: the core's ports and the renderer.
struct SharedChannelPorts {
  channel::IFrameStore* store = nullptr;
  channel::ILiveFeed* feed = nullptr;
  channel::IChannelHost* host = nullptr;
  channel::IViewHost* viewHost = nullptr;
  channel::CRenderer* renderer = nullptr;
  events::ICameraEventCore* events = nullptr;
  events::CDiskWarningLatch* diskWarning = nullptr;
  CEncoderPool* encoders = nullptr;  // network cameras' pictures
};

class CCameraChannel {
 public:
  // `camera` may be null (a view without a camera).
  CCameraChannel(QWidget* parent, int index, const dvr::config::tagSYSTEM_CONFIG* system,
                 const dvr::config::tagCAMERA_CONFIG* camera, const SharedChannelPorts& shared);
  ~CCameraChannel();
  CCameraChannel(const CCameraChannel&) = delete;
  CCameraChannel& operator=(const CCameraChannel&) = delete;

  channel::CChannelRecorder& recorder() { return recorder_; }
  channel::CChannelView& view() { return *view_; }
  channel::COverlayTextManager& text() { return text_; }
  // A text of the text link (empty text and data clear the queue), taken
  // only while the channel is on and has video.
  void ShowText(uint32_t device, std::string_view text, std::string_view data, int lines);
  // Forgets the texts once their dwell time has passed; repaints then and
  // gives true.
  bool ExpireText();
  // An event of the channel's camera (the core's database warning).
  void RaiseEvent(int kind, int state, int act, int defaultBits) {
    events_.RaiseEvent(kind, state, act, defaultBits);
  }

 private:
  std::unique_ptr<MotionPort> motion_;      // null without a camera record
  std::unique_ptr<PreEventPort> preEvent_;  // null without a camera record
  EventRaiserPort events_;
  channel::COverlayTextManager text_;  // outlives the recorder that reads it
  channel::CChannelRecorder recorder_;
  std::unique_ptr<channel::CChannelView> view_;
};

}  // namespace recorder
