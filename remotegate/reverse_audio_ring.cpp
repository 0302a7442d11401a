/*
 * Hands packets from the callers of Put to one worker thread. Put copies the bytes under the mutex
 * and returns; the worker moves a packet out and sends it with the mutex released, so a slow send
 * does not hold up Put.
 */
#include "remotegate/reverse_audio_ring.h"

namespace rgate {

CReverseAudioRing::CReverseAudioRing(Sender sender)
    : sender_(std::move(sender)), worker_(&CReverseAudioRing::Work, this) {}

CReverseAudioRing::~CReverseAudioRing() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  // Waits for a send in progress; packets still in the slots are not sent.
  worker_.join();
}

bool CReverseAudioRing::Put(const void* data, size_t length) {
  if (length > kMaxPacketBytes) return false;
  {
    std::lock_guard lock(mutex_);
    if (stop_) return false;
    slots_[write_].assign(static_cast<const char*>(data), length);
    full_[write_] = true;
    write_ = (write_ + 1) % kSlots;
  }
  changed_.notify_all();
  return true;
}

void CReverseAudioRing::Reset() {
  std::lock_guard lock(mutex_);
  full_.fill(false);
  write_ = 0;
  read_ = 0;
}

void CReverseAudioRing::Work() {
  std::unique_lock lock(mutex_);
  while (true) {
    changed_.wait(lock, [this] { return stop_ || full_[read_]; });
    if (stop_) return;
    std::string packet = std::move(slots_[read_]);
    full_[read_] = false;
    read_ = (read_ + 1) % kSlots;
    lock.unlock();
    sender_(packet);  // a failed send is dropped
    lock.lock();
  }
}

}  // namespace rgate
