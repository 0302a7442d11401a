/*
 * Serves each read from a mapped segment that Segment() checks, drops or reopens under the mutex.
 * The shared_ptr it returns keeps the mapping in place while the call copies or sleeps without the
 * mutex, even if another thread drops the segment meanwhile. State, frame, picture and motion
 * reads go through SlotFetch, while text items are claimed from a queue shared with other readers.
 */
#include "platform/sharedfeed/feed_reader.h"

#include "platform/sharedfeed/frame_notice.h"
#include "platform/sharedfeed/picture_demand.h"

namespace sharedfeed {
namespace {

bool ValidCamera(int camera) { return camera >= 0 && camera < kCameraCount; }

template <typename Record>
bool ReadState(SeqSlot<Record, 0, 0>& slot, Record* out) {
  return out && SlotFetch(slot, out, nullptr, 0, nullptr, 0, nullptr) == SlotRead::kOk;
}

// A zero byte follows only when there is room: 5 bytes into a buffer of 8 put it at index 5, while
// 10 bytes are cut to 8 with none. A null buffer reports 0 copied.
void CopyCut(void* to, uint32_t size, const void* from, uint32_t length, uint32_t* copied) {
  *copied = to ? std::min(length, size) : 0;
  if (*copied) std::memcpy(to, from, *copied);
  if (to && *copied < size) static_cast<char*>(to)[*copied] = '\0';
}

}  // namespace

// Say the last look was at 1000 ms with notice 7: a read at 1030 ms that sees 8 skips the lock
// probe, and one at 1060 ms probes again. The skip leaves noticeAtCheck_ and checkedAtMs_ alone,
// or a steady feed would put off the next probe each time.
bool FeedReader::StillLive() {
  if (!segment_->Ready()) return false;
  const uint32_t notice = NoticeValue(segment_->layout().frameNotice);
  const int64_t now = MonotonicMs();
  if (notice != noticeAtCheck_ && now - checkedAtMs_ < kWriterCheckMs) return true;
  if (!segment_->WriterAlive()) return false;
  noticeAtCheck_ = notice;
  checkedAtMs_ = now;
  return true;
}

std::shared_ptr<FeedSegment> FeedReader::Segment() {
  std::lock_guard lock(mutex_);
  if (segment_ && !StillLive()) segment_.reset();
  if (!segment_) {
    segment_ = FeedSegment::OpenForReader(root_);
    if (segment_) {
      // OpenForReader has just probed the lock, so this counts as the first look.
      noticeAtCheck_ = NoticeValue(segment_->layout().frameNotice);
      checkedAtMs_ = MonotonicMs();
    }
  }
  return segment_;
}

bool FeedReader::ReadFrameNotice(uint32_t* notice) {
  auto segment = Segment();
  if (!segment || !notice) return false;
  *notice = NoticeValue(segment->layout().frameNotice);
  return true;
}

bool FeedReader::WaitForFrame(uint32_t seen, int timeoutMs) {
  auto segment = Segment();
  // The mutex is already released here, so other threads can read, or call InterruptWaits, during
  // the sleep.
  return segment && WaitForNotice(segment->layout().frameNotice, seen, timeoutMs);
}

void FeedReader::InterruptWaits() {
  if (auto segment = Segment()) PostNotice(segment->layout().frameNotice);
}

bool FeedReader::ReadEncode(int camera, int mode, tagLIVE_ENCODE_INFO* info, void* buffer,
                            uint32_t size, void* text, uint32_t textSize) {
  if (!ValidCamera(camera) || (mode != 0 && mode != 1) || !info) return false;
  auto segment = Segment();
  if (!segment) return false;
  auto& feed = segment->layout().cameras[camera];
  SlotCopy copied;
  constexpr int kAttempts = 4;
  // Each retry means the key frame was replaced between the two fetches; after four attempts the
  // call gives up instead of chasing the writer.
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    SlotRead result = SlotFetch(mode == 1 ? feed.keyFrame : feed.latestFrame, info, buffer, size,
                                text, textSize, &copied);
    if (result == SlotRead::kElsewhere) {
      // The latest frame is the key frame, kept in the key slot only; it is
      // taken from there unless a newer key frame has replaced it meanwhile.
      tagLIVE_ENCODE_INFO latest = *info;
      result = SlotFetch(feed.keyFrame, info, buffer, size, text, textSize, &copied);
      if (result == SlotRead::kOk && std::memcmp(&latest, info, sizeof latest) != 0) continue;
    }
    if (result != SlotRead::kOk) return false;
    // Set only after the comparison above, which needs the lengths as published.
    info->dataLength = copied.dataLength;
    info->textLength = copied.textLength;
    return true;
  }
  return false;
}

bool FeedReader::ReadImage(int camera, tagLIVE_IMAGE_INFO* info, void* buffer, uint32_t size,
                           void* text, uint32_t textSize) {
  if (!ValidCamera(camera) || !info) return false;
  auto segment = Segment();
  if (!segment) return false;
  // Asked before the fetch, so that a read finding no picture still tells the writer that pictures
  // are wanted.
  AskForPictures(segment->layout().pictureDemand[camera], MonotonicMs());
  SlotCopy copied;
  if (SlotFetch(segment->layout().cameras[camera].picture, info, buffer, size, text, textSize,
                &copied) != SlotRead::kOk)
    return false;
  info->dataLength = copied.dataLength;
  info->textLength = copied.textLength;
  return true;
}

bool FeedReader::ReadEncodeSequences(uint32_t* sequences, int count) {
  if (!sequences || count <= 0) return false;
  auto segment = Segment();
  if (!segment) return false;
  // A count of 40 loads 32 sequences and sets the last 8 to 0.
  for (int camera = 0; camera < count; ++camera) {
    sequences[camera] =
        ValidCamera(camera)
            ? Atomic(segment->layout().encodeSequence[camera]).load(std::memory_order_acquire)
            : 0;
  }
  return true;
}

bool FeedReader::ReadMotion(int camera, win::SYSTEMTIME* time, void* buffer, uint32_t size,
                            uint32_t* length) {
  if (!ValidCamera(camera) || !time) return false;
  auto segment = Segment();
  if (!segment) return false;
  SlotCopy copied;
  if (SlotFetch(segment->layout().cameras[camera].motion, time, buffer, size, nullptr, 0,
                &copied) != SlotRead::kOk)
    return false;
  if (length) *length = copied.dataLength;
  return true;
}

bool FeedReader::ReadText(tagLIVE_TEXT_INFO* info, void* text, uint32_t textSize, void* data,
                          uint32_t dataSize) {
  if (!info) return false;
  auto segment = Segment();
  if (!segment) return false;
  TextQueue& queue = segment->layout().texts;
  TextQueue::Entry entry;
  for (;;) {
    uint64_t tail = Atomic(queue.tail).load(std::memory_order_acquire);
    // Acquire pairs with the writer's release store of head, which makes the entry's bytes visible
    // before the copy.
    uint64_t head = Atomic(queue.head).load(std::memory_order_acquire);
    if (tail >= head) return false;
    std::memcpy(&entry, &queue.entries[tail % kTextQueueLength], sizeof entry);
    // Claiming the item after the copy: if another reader took it first, the
    // copy may be stale and is thrown away.
    if (Atomic(queue.tail).compare_exchange_strong(tail, tail + 1, std::memory_order_acq_rel))
      break;
  }
  *info = entry.info;
  info->path[sizeof info->path - 1] = '\0';
  // The lengths come from shared memory; capping them keeps the copy inside the entry's arrays.
  CopyCut(text, textSize, entry.text, std::min(entry.info.textLength, kQueuedTextCapacity),
          &info->textLength);
  CopyCut(data, dataSize, entry.data, std::min(entry.info.dataLength, kQueuedDataCapacity),
          &info->dataLength);
  return true;
}

bool FeedReader::ReadDBPosition(tagLIVE_DBPOS_INFO* position) {
  auto segment = Segment();
  return segment && ReadState(segment->layout().dbPosition, position);
}

bool FeedReader::ReadIOState(tagIO_STATE* state) {
  auto segment = Segment();
  return segment && ReadState(segment->layout().ioState, state);
}

bool FeedReader::ReadSpeakOutState(tagSPEAKOUT_STATE* state) {
  auto segment = Segment();
  // On a count other than 16 the caller's record has already been written, although the result is
  // false.
  return segment && ReadState(segment->layout().speakOutState, state) && state->count == 16;
}

}  // namespace sharedfeed
