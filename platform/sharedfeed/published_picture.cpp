#include "platform/sharedfeed/published_picture.h"

#include <atomic>

namespace sharedfeed {
namespace {

constexpr int kAttempts = 16;

// Whether buffer `index` of `slot` still has the counter `sequence`, after
// reads from it: the reads come before the counter's, so a write that
// overlapped them has moved the counter on.
bool StillAt(const PublishedPicture::Slot& slot, uint32_t index, uint32_t sequence) {
  std::atomic_thread_fence(std::memory_order_acquire);
  auto& buffer = const_cast<PublishedPicture::Slot::Buffer&>(slot.buffers[index]);
  return Atomic(buffer.sequence).load(std::memory_order_relaxed) == sequence;
}

}  // namespace

PublishedPicture PublishedPicture::Of(std::shared_ptr<const void> owner, const Slot& slot,
                                      uint32_t index, uint32_t sequence) {
  const auto& buffer = slot.buffers[index & 1];
  if (buffer.content != kRecord || buffer.dataLength == 0 ||
      buffer.dataLength > buffer.data.size())
    return {};
  PublishedPicture picture;
  picture.owner_ = std::move(owner);
  picture.slot_ = &slot;
  picture.index_ = index & 1;
  picture.sequence_ = sequence;
  picture.length_ = buffer.dataLength;
  picture.width_ = static_cast<int>(buffer.record.width);
  picture.height_ = static_cast<int>(buffer.record.height);
  picture.pixelFormat_ = static_cast<int>(buffer.record.pixelFormat);
  return picture;
}

bool PublishedPicture::Unchanged() const {
  return slot_ && StillAt(*slot_, index_, sequence_);
}

PublishedPicture PublishedPicture::Newest() const {
  if (!slot_) return {};
  auto& slot = const_cast<Slot&>(*slot_);
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    const uint32_t index = Atomic(slot.current).load(std::memory_order_acquire) & 1;
    const uint32_t sequence = Atomic(slot.buffers[index].sequence).load(std::memory_order_acquire);
    if (sequence & 1) continue;
    // Its record read whole, or read again.
    PublishedPicture picture = Of(owner_, slot, index, sequence);
    if (StillAt(slot, index, sequence)) return picture;
  }
  return {};
}

}  // namespace sharedfeed
