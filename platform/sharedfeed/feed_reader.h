#pragma once
// A reader of the shared feed (network server, capture program, the recorder
// itself). Each call copies one whole record, or returns false: no live
// writer (not started yet, or gone), nothing published in that slot, a data
// buffer too small for the frame, or a camera out of range. A reader made
// before the writer starts, or kept across a writer's restart, finds the new
// feed by itself. Safe to use from several threads.

#include <filesystem>
#include <memory>
#include <mutex>

#include "platform/sharedfeed/feed_segment.h"

namespace sharedfeed {

class FeedReader {
 public:
  explicit FeedReader(std::filesystem::path root) : root_(std::move(root)) {}

  // Mode 1: the current key frame; mode 0: the latest frame. The text is cut
  // to its buffer; the record's lengths tell what was copied.
  bool ReadEncode(int camera, int mode, tagLIVE_ENCODE_INFO* info, void* buffer, uint32_t size,
                  void* text, uint32_t textSize);
  bool ReadImage(int camera, tagLIVE_IMAGE_INFO* info, void* buffer, uint32_t size, void* text,
                 uint32_t textSize);
  // The latest encoded-frame sequence of cameras 0..count-1 (0 beyond 31).
  bool ReadEncodeSequences(uint32_t* sequences, int count);
  bool ReadMotion(int camera, win::SYSTEMTIME* time, void* buffer, uint32_t size, uint32_t* length);
  // Takes the oldest waiting text item; each item is handed out once. Text and
  // data are cut to their buffers and followed by a zero byte when there is room.
  bool ReadText(tagLIVE_TEXT_INFO* info, void* text, uint32_t textSize, void* data,
                uint32_t dataSize);
  bool ReadDBPosition(tagLIVE_DBPOS_INFO* position);
  bool ReadIOState(tagIO_STATE* state);
  // The record is copied; false unless it holds the 16 outputs.
  bool ReadSpeakOutState(tagSPEAKOUT_STATE* state);

 private:
  std::shared_ptr<FeedSegment> Segment();

  std::filesystem::path root_;
  std::mutex mutex_;
  std::shared_ptr<FeedSegment> segment_;
};

}  // namespace sharedfeed
