#pragma once
// The recorder's side of the shared feed. One writer per system folder; its
// calls may come from several threads at once (each camera's capture thread,
// the user-interface thread). Every call returns false when the record cannot
// be published (no segment, camera out of range, data larger than the slot).

#include <filesystem>
#include <memory>
#include <mutex>

#include "platform/sharedfeed/feed_segment.h"
#include "platform/sharedfeed/published_picture.h"

namespace sharedfeed {

class FeedWriter {
 public:
  // Null when another writer has the feed of this system folder.
  static std::unique_ptr<FeedWriter> Open(const std::filesystem::path& root);

  // `published`, when given, is where the feed now holds the picture (null
  // when it holds none), for this process to read it there. A picture with
  // data is copied only then, or while another process reads the camera's
  // pictures (picture_demand.h); left out, it still counts as published.
  bool WriteImage(int camera, const tagLIVE_IMAGE_INFO& info, const void* data, uint32_t length,
                  const void* text, uint32_t textLength, PublishedPicture* published = nullptr);
  // The latest frame; a key frame with data also becomes the current key frame.
  bool WriteEncode(int camera, const tagLIVE_ENCODE_INFO& info, const void* data, uint32_t length,
                   const void* text, uint32_t textLength);
  // Also wakes the readers waiting for a new frame (FeedReader::WaitForFrame).
  bool WriteEncodeSequence(int camera, uint32_t sequence);
  bool WriteMotion(int camera, const win::SYSTEMTIME& time, const void* data, uint32_t length);
  // Queues one text item; false when the queue is full (the item is dropped).
  bool WriteText(const tagLIVE_TEXT_INFO& info, const void* text, uint32_t textLength,
                 const void* data, uint32_t dataLength);
  bool WriteDBPosition(const win::SYSTEMTIME& oldest);
  bool WriteIOState(const tagIO_STATE& state);
  bool WriteSpeakOutState(const tagSPEAKOUT_STATE& state);

 private:
  explicit FeedWriter(std::shared_ptr<FeedSegment> segment);

  // A slot's lock with what the writer knows of the slots it guards, each
  // on a cache line of its own: a camera's frames, pictures and motion come
  // from different threads.
  struct alignas(64) FrameSlots {
    std::mutex lock;
    SlotWriterState latest, key;
  };
  struct alignas(64) OneSlot {
    std::mutex lock;
    SlotWriterState state;
  };
  struct CameraSlots {
    FrameSlots frame;
    OneSlot picture, motion;
  };
  struct StateSlots {
    std::mutex lock;
    SlotWriterState ioState, speakOutState, dbPosition;
  };

  std::shared_ptr<FeedSegment> segment_;
  CameraSlots cameras_[kCameraCount];
  StateSlots states_;
  std::mutex textLock_;
};

}  // namespace sharedfeed
