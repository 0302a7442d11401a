/*
 * Publishes the recorder's data into the segment that this process holds as its one writer. Slot
 * writes take the lock of their slot group and hand the record to SlotPublish along with the slot
 * state kept in this object. Text items go into a ring queue instead, and encoded-frame sequences
 * are atomic stores followed by a notice. A frame and its sequence are separate calls: WriteEncode
 * posts no notice itself, so it is WriteEncodeSequence that wakes waiting readers.
 */
#include "platform/sharedfeed/feed_writer.h"

#include "platform/sharedfeed/frame_notice.h"
#include "platform/sharedfeed/picture_demand.h"

namespace sharedfeed {
namespace {

bool ValidCamera(int camera) { return camera >= 0 && camera < kCameraCount; }

}  // namespace

// The slot states live in this object, so they are adopted here once, from what TakeOver left in
// the segment. Open has already turned away a null segment.
FeedWriter::FeedWriter(std::shared_ptr<FeedSegment> segment) : segment_(std::move(segment)) {
  FeedLayout& layout = segment_->layout();
  for (int camera = 0; camera < kCameraCount; ++camera) {
    CameraFeed& feed = layout.cameras[camera];
    CameraSlots& slots = cameras_[camera];
    slots.frame.latest = SlotAdopt(feed.latestFrame);
    slots.frame.key = SlotAdopt(feed.keyFrame);
    slots.picture.state = SlotAdopt(feed.picture);
    slots.motion.state = SlotAdopt(feed.motion);
  }
  states_.ioState = SlotAdopt(layout.ioState);
  states_.speakOutState = SlotAdopt(layout.speakOutState);
  states_.dbPosition = SlotAdopt(layout.dbPosition);
}

std::unique_ptr<FeedWriter> FeedWriter::Open(const std::filesystem::path& root) {
  auto segment = FeedSegment::OpenForWriter(root);
  if (!segment) return nullptr;
  return std::unique_ptr<FeedWriter>(new FeedWriter(std::move(segment)));
}

bool FeedWriter::WriteImage(int camera, const tagLIVE_IMAGE_INFO& info, const void* data,
                            uint32_t length, const void* text, uint32_t textLength,
                            PublishedPicture* published) {
  // Cleared first, so a refused picture does not leave the caller holding an old one.
  if (published) *published = {};
  // Data that is too long is refused whole, whereas text is cut: 40000 bytes of text become 32768.
  if (!ValidCamera(camera) || (data && length > kPictureCapacity)) return false;
  if (!data) length = 0;
  if (!text) textLength = 0;
  tagLIVE_IMAGE_INFO record = info;
  record.dataLength = length;
  record.textLength = std::min(textLength, kFrameTextCapacity);
  OneSlot& slot = cameras_[camera].picture;
  std::lock_guard lock(slot.lock);
  auto& shared = segment_->layout().cameras[camera].picture;
  PictureDemand& demand = segment_->layout().pictureDemand[camera];
  // Returns true though nothing is copied. A caller that passes `published` needs the slot filled
  // now, and an empty picture is published regardless, so neither depends on demand.
  if (length > 0 && !published && !PictureWanted(demand, MonotonicMs())) return true;
  SlotPublish(shared, slot.state, record, data, length, text, record.textLength);
  PictureCaughtUp(demand);
  // Still under the slot lock, so the current index and its sequence belong to the picture just
  // written.
  if (published)
    *published = PublishedPicture::Of(segment_, shared, slot.state.current,
                                      slot.state.sequences[slot.state.current]);
  return true;
}

bool FeedWriter::WriteEncode(int camera, const tagLIVE_ENCODE_INFO& info, const void* data,
                             uint32_t length, const void* text, uint32_t textLength) {
  if (!ValidCamera(camera) || (data && length > kFrameCapacity)) return false;
  if (!data) length = 0;
  if (!text) textLength = 0;
  tagLIVE_ENCODE_INFO record = info;
  record.dataLength = length;
  record.textLength = std::min(textLength, kFrameTextCapacity);
  // An empty frame is published as video loss and, even when flagged as a key frame, leaves the
  // key slot as it was.
  if (length == 0) record.videoLoss = 1;
  auto& feed = segment_->layout().cameras[camera];
  FrameSlots& slots = cameras_[camera].frame;
  std::lock_guard lock(slots.lock);
  if (record.keyFrame == 1 && length > 0) {
    // A key frame is copied once, into the key-frame slot; the latest-frame
    // slot points readers there.
    SlotPublish(feed.keyFrame, slots.key, record, data, length, text, record.textLength);
    // Comes after the key slot is filled, so a reader sent there finds this frame or a newer one.
    SlotPublish(feed.latestFrame, slots.latest, record, nullptr, 0, nullptr, 0, kElsewhere);
  } else {
    SlotPublish(feed.latestFrame, slots.latest, record, data, length, text, record.textLength);
  }
  return true;
}

bool FeedWriter::WriteEncodeSequence(int camera, uint32_t sequence) {
  if (!ValidCamera(camera)) return false;
  // The sequence is stored before the notice, so a reader woken by it loads the new value.
  Atomic(segment_->layout().encodeSequence[camera]).store(sequence, std::memory_order_release);
  PostNotice(segment_->layout().frameNotice);
  return true;
}

bool FeedWriter::WriteMotion(int camera, const win::SYSTEMTIME& time, const void* data,
                             uint32_t length) {
  if (!ValidCamera(camera) || (data && length > kMotionCapacity)) return false;
  OneSlot& slot = cameras_[camera].motion;
  std::lock_guard lock(slot.lock);
  SlotPublish(segment_->layout().cameras[camera].motion, slot.state, time, data,
              data ? length : 0, nullptr, 0);
  return true;
}

bool FeedWriter::WriteText(const tagLIVE_TEXT_INFO& info, const void* text, uint32_t textLength,
                           const void* data, uint32_t dataLength) {
  textLength = text ? std::min(textLength, kQueuedTextCapacity) : 0;
  dataLength = data ? std::min(dataLength, kQueuedDataCapacity) : 0;
  TextQueue& queue = segment_->layout().texts;
  std::lock_guard lock(textLock_);
  // Relaxed is enough for head, which this writer alone moves, under textLock_; tail is moved by
  // readers, also in other processes.
  uint64_t head = Atomic(queue.head).load(std::memory_order_relaxed);
  uint64_t tail = Atomic(queue.tail).load(std::memory_order_acquire);
  // With head 700 and tail 188 the difference is 512: the next entry, 700 % 512 = 188, is the one
  // still unread, so the item is refused.
  if (head - tail >= kTextQueueLength) return false;
  TextQueue::Entry& entry = queue.entries[head % kTextQueueLength];
  entry.info = info;
  entry.info.path[sizeof entry.info.path - 1] = '\0';
  entry.info.textLength = textLength;
  entry.info.dataLength = dataLength;
  if (textLength) std::memcpy(entry.text, text, textLength);
  if (dataLength) std::memcpy(entry.data, data, dataLength);
  // Release publishes the filled entry; moving head earlier would let a reader copy it half
  // written.
  Atomic(queue.head).store(head + 1, std::memory_order_release);
  return true;
}

// The three state records share one lock, which keeps concurrent callers from updating a slot
// state together.
bool FeedWriter::WriteDBPosition(const win::SYSTEMTIME& oldest) {
  std::lock_guard lock(states_.lock);
  SlotPublish(segment_->layout().dbPosition, states_.dbPosition, tagLIVE_DBPOS_INFO{oldest},
              nullptr, 0, nullptr, 0);
  return true;
}

bool FeedWriter::WriteIOState(const tagIO_STATE& state) {
  std::lock_guard lock(states_.lock);
  SlotPublish(segment_->layout().ioState, states_.ioState, state, nullptr, 0, nullptr, 0);
  return true;
}

bool FeedWriter::WriteSpeakOutState(const tagSPEAKOUT_STATE& state) {
  std::lock_guard lock(states_.lock);
  SlotPublish(segment_->layout().speakOutState, states_.speakOutState, state, nullptr, 0,
              nullptr, 0);
  return true;
}

}  // namespace sharedfeed
