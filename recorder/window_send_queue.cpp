/*
 * Hands records from calling threads to one worker, which sends them in order. lock_ guards the
 * queue, sending_ and the drop count; wake_ rouses the worker and idle_ the callers of Flush.
 */
#include "recorder/window_send_queue.h"

#include "platform/win/winmsg.h"

namespace recorder {

// thread_ is declared last, so Run starts with the other members ready, and the thread is joined
// before they are destroyed.
CWindowSendQueue::CWindowSendQueue(size_t limit)
    : limit_(limit), thread_([this](std::stop_token stop) { Run(stop); }) {}

CWindowSendQueue::~CWindowSendQueue() {
  thread_.request_stop();
  wake_.notify_all();
}

void CWindowSendQueue::Queue(std::string title, uint32_t dwData,
                             std::span<const std::byte> record) {
  std::lock_guard guard(lock_);
  if (queue_.size() >= limit_) {
    queue_.pop_front();
    ++dropped_;
  }
  queue_.push_back({std::move(title), dwData, {record.begin(), record.end()}});
  wake_.notify_one();
}

uint64_t CWindowSendQueue::dropped() const {
  std::lock_guard guard(lock_);
  return dropped_;
}

size_t CWindowSendQueue::waiting() const {
  std::lock_guard guard(lock_);
  return queue_.size();
}

void CWindowSendQueue::Flush() {
  std::unique_lock guard(lock_);
  // An empty queue is not enough: the last record leaves it before its send has finished.
  idle_.wait(guard, [this] { return queue_.empty() && !sending_; });
}

void CWindowSendQueue::Run(std::stop_token stop) {
  std::unique_lock guard(lock_);
  while (!stop.stop_requested()) {
    // Also returns on a stop request with nothing queued; the loop condition then ends the thread.
    wake_.wait(guard, stop, [this] { return !queue_.empty(); });
    if (queue_.empty()) continue;
    Pending next = std::move(queue_.front());
    queue_.pop_front();
    sending_ = true;
    // Sending without the lock lets Queue go on while a window is slow to answer.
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
