#pragma once
// A picture the feed's writer has published, read where the feed holds it
// by the writer's own process instead of being copied once more. The writer
// fills the picture's buffer again two publications later: Unchanged() tells
// after a read whether what was read is still that picture (a counter odd
// while the buffer is written and moved on by each write, as readers of the
// feed check), and Newest() points at the picture the slot holds now. It
// keeps the memory it points into mapped.

#include <cstdint>
#include <memory>

#include "platform/sharedfeed/feed_layout.h"

namespace sharedfeed {

class PublishedPicture {
 public:
  using Slot = decltype(CameraFeed::picture);

  PublishedPicture() = default;
  // The picture of buffer `index` of `slot`, as the slot's one writer left
  // it with the counter `sequence`; null when the buffer holds no picture.
  // `owner` keeps the slot's memory.
  static PublishedPicture Of(std::shared_ptr<const void> owner, const Slot& slot, uint32_t index,
                             uint32_t sequence);

  explicit operator bool() const { return slot_ != nullptr; }
  const uint8_t* data() const { return slot_ ? slot_->buffers[index_].data.data() : nullptr; }
  uint32_t length() const { return length_; }
  int width() const { return width_; }
  int height() const { return height_; }
  int pixelFormat() const { return pixelFormat_; }

  // Whether the buffer still holds this picture: any thread, after reading
  // it, to know that what it read is whole.
  bool Unchanged() const;
  // The picture the slot holds now, read whole (null when it holds none, or
  // the writer kept rewriting it).
  PublishedPicture Newest() const;

 private:
  std::shared_ptr<const void> owner_;
  const Slot* slot_ = nullptr;
  uint32_t index_ = 0, sequence_ = 0, length_ = 0;
  int width_ = 0, height_ = 0, pixelFormat_ = 0;
};

}  // namespace sharedfeed
