/*
 * Puts a bounded queue between the callers of Queue and one worker thread: mutex_ guards the
 * records and both flags, and changed_ wakes the worker for new records and Flush for an idle
 * queue.
 */
#include "remotegate/copydata_intake.h"

namespace rgate {

CCopyDataIntake::CCopyDataIntake(Handler handler)
    : handler_(std::move(handler)), worker_(&CCopyDataIntake::Work, this) {}

CCopyDataIntake::~CCopyDataIntake() {
  {
    std::lock_guard lock(mutex_);
    // Records still queued are dropped, as Work tests stop_ before it takes the next one.
    stop_ = true;
  }
  changed_.notify_all();
  worker_.join();
}

bool CCopyDataIntake::Queue(uint32_t kind, std::vector<std::byte> data) {
  {
    std::lock_guard lock(mutex_);
    if (stop_ || records_.size() >= kCapacity) return false;
    records_.push_back({kind, std::move(data)});
  }
  changed_.notify_all();
  return true;
}

void CCopyDataIntake::Flush() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return stop_ || (records_.empty() && !busy_); });
}

void CCopyDataIntake::Work() {
  std::unique_lock lock(mutex_);
  while (true) {
    changed_.wait(lock, [this] { return stop_ || !records_.empty(); });
    if (stop_) return;
    Record record = std::move(records_.front());
    records_.pop_front();
    busy_ = true;
    // Unlocked while the handler runs, so Queue need not wait for it; busy_ keeps Flush waiting
    // for the record already taken off the queue.
    lock.unlock();
    handler_(record.kind, record.data);
    lock.lock();
    busy_ = false;
    changed_.notify_all();
  }
}

}  // namespace rgate
