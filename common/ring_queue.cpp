/*
 * Push and Pop walk the slots round in the same order under one lock, and a slot's length hands it
 * from one to the other: Push sets it after the copy, Pop clears it. Reset restarts both indexes
 * under that lock.
 */
#include "common/ring_queue.h"

#include <cstring>

namespace dvr {

// The lengths start zeroed, which marks every slot free.
CRingQueue::CRingQueue(std::uint32_t slotCount, std::uint32_t slotSize)
    : slotCount_(slotCount),
      slotSize_(slotSize),
      lengths_(new std::uint32_t[slotCount]()),
      slots_(new unsigned char[static_cast<std::size_t>(slotCount) * slotSize]()) {}

unsigned char* CRingQueue::Slot(std::uint32_t index) const {
  return slots_.get() + static_cast<std::size_t>(index) * slotSize_;
}

bool CRingQueue::Push(std::uint32_t length, const void* data) {
  if (length == 0 || length > slotSize_ || data == nullptr) return false;
  std::lock_guard guard(lock_);
  // A queue of no slots is refused first, as it has no length to read and the modulo below would
  // divide by zero.
  if (slotCount_ == 0 || lengths_[writeIndex_] != 0) return false;
  std::memcpy(Slot(writeIndex_), data, length);
  lengths_[writeIndex_] = length;
  writeIndex_ = (writeIndex_ + 1) % slotCount_;
  return true;
}

std::uint32_t CRingQueue::Pop(void* buffer) {
  std::lock_guard guard(lock_);
  if (slotCount_ == 0) return 0;
  const std::uint32_t length = lengths_[readIndex_];
  if (length == 0) return 0;
  std::memcpy(buffer, Slot(readIndex_), length);
  lengths_[readIndex_] = 0;
  readIndex_ = (readIndex_ + 1) % slotCount_;
  return length;
}

void CRingQueue::Reset() {
  std::lock_guard guard(lock_);
  readIndex_ = 0;
  writeIndex_ = 0;
  std::memset(lengths_.get(), 0, sizeof(std::uint32_t) * slotCount_);
  std::memset(slots_.get(), 0, static_cast<std::size_t>(slotCount_) * slotSize_);
}

}  // namespace dvr
