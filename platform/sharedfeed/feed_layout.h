#pragma once
// The layout of the shared feed segment: one per system folder, written by
// the recorder and mapped by every reader. Sized for the largest pictures the
// boards give (D1, 24-bit RGB) and for the largest encoded frames; the pages
// of a tmpfs object are only backed once written, so unused room costs
// address space, not memory.

#include <cstdint>

#include "platform/sharedfeed/seq_slot.h"
#include "platform/sharedfeed/shf_records.h"

namespace sharedfeed {

constexpr int kCameraCount = 32;
constexpr uint32_t kPictureCapacity = 720 * 576 * 3;  // a D1 picture in 24-bit RGB
constexpr uint32_t kFrameCapacity = 720 * 576 * 3;    // no encoded frame is larger
constexpr uint32_t kFrameTextCapacity = 32 * 1024;    // text header plus the joined text
constexpr uint32_t kMotionCapacity = 64 * 1024;
constexpr uint32_t kTextQueueLength = 512;
constexpr uint32_t kQueuedTextCapacity = 1024;
constexpr uint32_t kQueuedDataCapacity = 2048;

constexpr uint32_t kFeedMagic = 0x44454546;  // "FEED"
constexpr uint32_t kFeedVersion = 3;

// Text items in arrival order. The writer fills the entry at head and then
// moves head on; a reader copies the entry at tail and claims it by moving
// tail on with a compare-and-swap, so each item is taken exactly once even
// with several readers. When the queue is full, new items are refused, never
// written over unread ones.
struct TextQueue {
  struct Entry {
    tagLIVE_TEXT_INFO info;
    uint8_t text[kQueuedTextCapacity];
    uint8_t data[kQueuedDataCapacity];
  };
  uint64_t head;
  uint64_t tail;
  Entry entries[kTextQueueLength];
};

// Whether readers want a camera's pictures (picture_demand.h). The writer
// looks at it with every picture: the 32 cameras' lie together, in lines
// that stay in its caches.
struct PictureDemand {
  int64_t wantedUntilMs;  // monotonic clock; readers move it on as they read
  uint32_t behind;        // 1 while the picture slot is older than the camera's last picture
  uint32_t reserved;
};

struct CameraFeed {
  SeqSlot<tagLIVE_ENCODE_INFO, kFrameCapacity, kFrameTextCapacity> latestFrame;  // mode 0
  SeqSlot<tagLIVE_ENCODE_INFO, kFrameCapacity, kFrameTextCapacity> keyFrame;     // mode 1
  SeqSlot<tagLIVE_IMAGE_INFO, kPictureCapacity, kFrameTextCapacity> picture;
  SeqSlot<win::SYSTEMTIME, kMotionCapacity, 0> motion;
};

struct FeedHeader {
  uint32_t magic;
  uint32_t version;
  uint64_t size;
  uint32_t ready;  // 1 once the writer has set the segment up
  uint32_t reserved;
};

struct FeedLayout {
  FeedHeader header;
  uint32_t frameNotice;  // moves on with every encoded-frame sequence (frame_notice.h)
  uint32_t reserved;
  uint32_t encodeSequence[kCameraCount];  // latest encoded-frame sequence per camera
  SeqSlot<tagIO_STATE, 0, 0> ioState;
  SeqSlot<tagSPEAKOUT_STATE, 0, 0> speakOutState;
  SeqSlot<tagLIVE_DBPOS_INFO, 0, 0> dbPosition;
  TextQueue texts;
  alignas(64) PictureDemand pictureDemand[kCameraCount];
  CameraFeed cameras[kCameraCount];
};

}  // namespace sharedfeed
