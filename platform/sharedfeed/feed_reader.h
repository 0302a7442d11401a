#pragma once
// A reader of the shared feed (network server, capture program, the recorder
// itself). Each call copies one whole record, or returns false: no live
// writer (not started yet, or gone), nothing published in that slot, a data
// buffer too small for the frame, or a camera out of range. A reader made
// before the writer starts, or kept across a writer's restart, finds the new
// feed by itself. Safe to use from several threads.
//
// The writer's lock is looked at (a system call) only when the feed may
// have stood still: a reader that saw the frame notice move since its last
// look, less than kWriterCheckMs ago, takes the writer for alive. A writer
// that died is thus seen at the first read after its last frame that comes
// kWriterCheckMs after the last look, or at once when it published nothing
// since that look.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>

#include "platform/sharedfeed/feed_segment.h"

namespace sharedfeed {

class FeedReader {
 public:
  static constexpr int64_t kWriterCheckMs = 50;

  explicit FeedReader(std::filesystem::path root) : root_(std::move(root)) {}

  // The frame notice, which moves on whenever the writer publishes an
  // encoded-frame sequence; false without a live feed. Read it before the
  // sequences, then wait with it: no frame published in between is missed.
  bool ReadFrameNotice(uint32_t* notice);
  // Sleeps until the frame notice differs from `seen`, InterruptWaits, or
  // `timeoutMs` passes. True when the caller should look again; false when
  // the time ran out, or at once without a live feed.
  bool WaitForFrame(uint32_t seen, int timeoutMs);
  // Wakes every reader sleeping in WaitForFrame, in every process, so that
  // one with a reason of its own to stop waiting sees it.
  void InterruptWaits();

  // Mode 1: the current key frame; mode 0: the latest frame. The text is cut
  // to its buffer; the record's lengths tell what was copied.
  bool ReadEncode(int camera, int mode, tagLIVE_ENCODE_INFO* info, void* buffer, uint32_t size,
                  void* text, uint32_t textSize);
  // Asks the writer for the camera's pictures from now on; the first read
  // after a pause waits for the next one (picture_demand.h).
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
  // Under mutex_: whether segment_ still counts as live.
  bool StillLive();

  std::filesystem::path root_;
  std::mutex mutex_;
  std::shared_ptr<FeedSegment> segment_;
  uint32_t noticeAtCheck_ = 0;  // the frame notice at the last look at the writer's lock
  int64_t checkedAtMs_ = 0;
};

}  // namespace sharedfeed
