#include "recorder/camera_channel.h"

namespace recorder {

CCameraChannel::CCameraChannel(QWidget* parent, int index,
                               const dvr::config::tagSYSTEM_CONFIG* system,
                               const dvr::config::tagCAMERA_CONFIG* camera,
                               const SharedChannelPorts& shared)
    : events_(index, camera, shared.events, shared.diskWarning) {
  if (camera != nullptr) {
    motion_ = std::make_unique<MotionPort>(camera);
    preEvent_ = std::make_unique<PreEventPort>(camera);
  }
  channel::ChannelPorts ports;
  ports.store = shared.store;
  ports.feed = shared.feed;
  ports.host = shared.host;
  ports.events = &events_;
  ports.motion = motion_.get();
  ports.preEvent = preEvent_.get();
  recorder_.Init(index, system, camera, nullptr, ports);
  view_ = std::make_unique<channel::CChannelView>(parent, recorder_, shared.renderer,
                                                  shared.viewHost);
}

CCameraChannel::~CCameraChannel() = default;

}  // namespace recorder
