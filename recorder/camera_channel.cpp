/*
 * Puts one channel together and feeds it texts. The constructor makes the camera's own ports
 * first, hands them to the recorder with the shared ones, and creates the view last because the
 * view takes the finished recorder. Texts go into the queue that the recorder reaches through its
 * text port, and a changed queue repaints the view.
 */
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
  // The clock stays null here, which makes Init take the system clock.
  channel::ChannelPorts ports;
  ports.store = shared.store;
  ports.feed = shared.feed;
  ports.host = shared.host;
  ports.events = &events_;
  ports.motion = motion_.get();
  ports.preEvent = preEvent_.get();
  ports.text = &text_;
  recorder_.Init(index, system, camera, shared.encoders, ports);
  view_ = std::make_unique<channel::CChannelView>(parent, recorder_, shared.renderer,
                                                  shared.viewHost);
  view_->SetTextOverlay(&text_);
}

void CCameraChannel::ShowText(uint32_t device, std::string_view text, std::string_view data,
                              int lines) {
  if (!recorder_.enabled() || recorder_.lossState()) return;
  // The link's fields in the overlay's order: the device type is the text
  // mode, the data length the replace flag, the line count kept unread.
  text_.AddText(device, text, data, static_cast<uint32_t>(data.size()),
                static_cast<uint32_t>(lines), device);
  view_->update();
}

bool CCameraChannel::ExpireText() {
  if (!text_.Expire()) return false;
  view_->update();
  return true;
}

// Members go in reverse order of declaration: the view before the recorder, and the recorder
// before the ports it points to.
CCameraChannel::~CCameraChannel() = default;

}  // namespace recorder
