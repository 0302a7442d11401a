#include "recorder/notice_sender.h"

#include "platform/win/winmsg.h"
#include "common/records/rgate_records.h"

using events::tagALARM_EVENT;

namespace recorder {

namespace {
constexpr const char* kSpotRouterTitle = "SpotRouter";
}

CNoticeSender::CNoticeSender()
    : thread_([this](std::stop_token stop) { Run(stop); }) {}

CNoticeSender::~CNoticeSender() {
  thread_.request_stop();
  wake_.notify_all();
}

void CNoticeSender::SendEventNotice(Target target, const tagALARM_EVENT& event) {
  tagEVENT_NOTICE notice;
  notice.kind = event.kind;
  notice.cameraMask = event.cameraMask;
  notice.index = event.index;
  notice.extra = 1;
  std::lock_guard guard(lock_);
  if (queue_.size() >= kQueueLimit) {
    queue_.pop_front();
    ++dropped_;
  }
  queue_.push_back({target == Target::RemoteGate ? rgate::kServerTitle : kSpotRouterTitle, notice});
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
      win::SendCopyData(next.title, rgate::CDS_EVENT_NOTICE, win::RecordBytes(next.notice),
                        options);
    }
    guard.lock();
    sending_ = false;
    idle_.notify_all();
  }
}

}  // namespace recorder
