#pragma once
// A bounded first-in, first-out queue of variable-length records kept in
// fixed-size slots of one block. Any number of threads may push and pop; each
// operation holds the queue's lock for its whole run and never waits for space
// or data (callers poll). Nothing is allocated after construction.
//
// Fullness is read from the slot-length table: a slot is in use exactly when
// its length is non-zero, so when every slot is filled the write index meets
// the read index on a used slot, Push refuses and Pop still delivers.

#include <cstdint>
#include <memory>
#include <mutex>

namespace dvr {

class CRingQueue {
 public:
  CRingQueue(std::uint32_t slotCount, std::uint32_t slotSize);

  CRingQueue(const CRingQueue&) = delete;
  CRingQueue& operator=(const CRingQueue&) = delete;

  // Copies `length` bytes into the next slot. False (the record is dropped)
  // when that slot is still in use, or when the length is 0 or longer than
  // a slot.
  bool Push(std::uint32_t length, const void* data);

  // Moves the oldest record into `buffer`, which must hold SlotSize() bytes,
  // and gives its length; 0 (buffer untouched) when the queue is empty.
  std::uint32_t Pop(void* buffer);

  // Empties the queue: both indexes 0, every slot free and zeroed.
  void Reset();

  std::uint32_t SlotCount() const { return slotCount_; }
  std::uint32_t SlotSize() const { return slotSize_; }

 private:
  unsigned char* Slot(std::uint32_t index) const;

  const std::uint32_t slotCount_;
  const std::uint32_t slotSize_;
  std::uint32_t readIndex_ = 0;
  std::uint32_t writeIndex_ = 0;
  std::unique_ptr<std::uint32_t[]> lengths_;
  std::unique_ptr<unsigned char[]> slots_;
  std::mutex lock_;
};

}  // namespace dvr
