#include "recorder/notice_sender.h"

#include "common/config/event_action.h"
#include "platform/win/winmsg.h"

using events::tagALARM_EVENT;

namespace recorder {

namespace records = dvr::records;

namespace {

constexpr int kSpeakerNotice = 7;

uint32_t BitOf(int n) { return n >= 0 && n < 32 ? 1u << n : 0; }

}  // namespace

CNoticeSender::CNoticeSender()
    : thread_([this](std::stop_token stop) { Run(stop); }) {}

CNoticeSender::~CNoticeSender() {
  thread_.request_stop();
  wake_.notify_all();
}

void CNoticeSender::MuteCamera(int camera, bool mute) {
  if (mute) cameraMask_ |= BitOf(camera);
  else cameraMask_ &= ~BitOf(camera);
}

void CNoticeSender::MuteSensor(int sensor, bool mute) {
  if (mute) sensorMask_ |= BitOf(sensor);
  else sensorMask_ &= ~BitOf(sensor);
}

bool CNoticeSender::Passes(int kind, uint32_t cameraMask, int index) const {
  if (kind == dvr::config::EK_SENSOR) return (sensorMask_ & BitOf(index)) == 0;
  return (cameraMask_ & cameraMask) == 0;
}

void CNoticeSender::SendEventNotice(Target target, const tagALARM_EVENT& event) {
  if (!Passes(event.kind, event.cameraMask, event.index)) return;
  const bool toServer = target == Target::RemoteGate;
  if (toServer && !serverEnabled_) return;
  // Sensor and relay notices wait for the sensor poller and relay controller.
  if (toServer && (event.kind == dvr::config::EK_SENSOR || event.kind == 2)) return;
  tagEVENT_NOTICE notice;
  notice.kind = event.kind;
  notice.cameraMask = event.cameraMask;
  notice.index = event.index;
  notice.extra = 1;
  const auto bytes = win::RecordBytes(notice);
  Queue({toServer ? records::kServerTitle : records::kSpotRouterTitle,
         records::to_server::CDS_EVENT_NOTICE, {bytes.begin(), bytes.end()}});
}

void CNoticeSender::SendSpeakerNotice(int output, int state) {
  tagEVENT_NOTICE notice;
  notice.kind = kSpeakerNotice;
  notice.index = output;
  notice.extra = state;
  SendToServer(records::to_server::CDS_EVENT_NOTICE, win::RecordBytes(notice));
}

void CNoticeSender::SendToServer(uint32_t dwData, std::span<const std::byte> record) {
  if (!serverEnabled_) return;
  Queue({records::kServerTitle, dwData, {record.begin(), record.end()}});
}

void CNoticeSender::Queue(Pending pending) {
  std::lock_guard guard(lock_);
  if (queue_.size() >= kQueueLimit) {
    queue_.pop_front();
    ++dropped_;
  }
  queue_.push_back(std::move(pending));
  wake_.notify_one();
}

uint64_t CNoticeSender::dropped() const {
  std::lock_guard guard(lock_);
  return dropped_;
}

void CNoticeSender::Flush() {
  std::unique_lock guard(lock_);
  idle_.wait(guard, [this] { return queue_.empty() && !sending_; });
}

void CNoticeSender::Run(std::stop_token stop) {
  std::unique_lock guard(lock_);
  while (!stop.stop_requested()) {
    wake_.wait(guard, stop, [this] { return !queue_.empty(); });
    if (queue_.empty()) continue;
    Pending next = std::move(queue_.front());
    queue_.pop_front();
    sending_ = true;
    guard.unlock();
    if (win::FindWindow(next.title)) {
      win::SendOptions options;
      options.timeoutMs = kSendTimeoutMs;
      win::SendCopyData(next.title, next.dwData, next.record, options);
    }
    guard.lock();
    sending_ = false;
    idle_.notify_all();
  }
}

}  // namespace recorder
