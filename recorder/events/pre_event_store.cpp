/*
 * Keeping a frame copies it either into a key slot or, for an inter frame, into the ring together
 * with the slot and sequence of the key frame it needs. Taking walks the ring from its oldest slot
 * and uses that link to decide whether the inter frame can still be decoded and whether its key
 * frame has to go out first. Both sides share ringIndex_, which moves when an inter frame is kept
 * and when one is handed out.
 */
#include "recorder/events/pre_event_store.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace events {

int CPreEventStore::SlotCount() const {
  // The clamp keeps every ring index inside the array, whatever the record says; a negative
  // preSave counts as 0 and turns keeping off.
  return camera_ ? std::clamp(camera_->preSave, 0, kMaxSlots) : 0;
}

void CPreEventStore::Fill(tagPREEVENT_FRAME& slot, int saving, const win::SYSTEMTIME& time,
                          uint32_t width, uint32_t height, uint8_t kind, int keyFlag,
                          int sequence, const uint8_t* data, uint32_t length) {
  slot.width = width;
  slot.height = height;
  slot.time = time;
  slot.sequence = sequence;
  slot.kind = kind;
  slot.keyFlag = keyFlag;
  slot.state = saving ? tagPREEVENT_FRAME::kStored : tagPREEVENT_FRAME::kWaiting;
  slot.valid = 1;
  slot.data.clear();
  slot.length = 0;
  if (!data || length == 0) return;
  try {
    slot.data.assign(data, data + length);
    slot.length = length;
  } catch (const std::bad_alloc&) {
    // Without memory the slot is filled with no data and never handed out.
    slot.data.clear();
  }
}

void CPreEventStore::KeepPreEventFrame(int saving, const win::SYSTEMTIME& time, uint32_t width,
                                       uint32_t height, uint8_t kind, int keyFlag, int sequence,
                                       const uint8_t* data, uint32_t length,
                                       int postEventCounter) {
  int slots = SlotCount();
  if (slots == 0) return;
  if (!keyFlag) {
    int skips = camera_->preSkips;
    // With preSkips 2 and a last kept sequence of 10, frames 11 and 12 are dropped and 13 is kept.
    // The subtraction is done in 64 bits because two distant sequences could overflow an int.
    if (skips > 0 && ringIndex_ >= 0 && ringIndex_ < slots &&
        std::abs(static_cast<int64_t>(sequence) - ring_[ringIndex_].sequence) <= skips)
      return;
    ringIndex_ = ringIndex_ + 1 >= slots ? 0 : ringIndex_ + 1;
    if (keyIndex_ < 0) return;  // nothing to decode it from yet
    tagPREEVENT_FRAME& slot = ring_[ringIndex_];
    Fill(slot, saving, time, width, height, kind, keyFlag, sequence, data, length);
    slot.keySlot = keyIndex_;
    slot.keySequence = keys_[keyIndex_].sequence;
    return;
  }
  if (postEventCounter < 1)
    keyIndex_ = (keyIndex_ + 1) % kKeySlots;
  else
    keyIndex_ = 0;
  tagPREEVENT_FRAME& slot = keys_[keyIndex_];
  Fill(slot, saving, time, width, height, kind, keyFlag, sequence, data, length);
  slot.keySlot = keyIndex_;
  slot.keySequence = sequence;
}

bool CPreEventStore::KeyStillHeld(const tagPREEVENT_FRAME& slot) const {
  if (slot.keySlot < 0 || slot.keySlot >= kKeySlots) return false;
  const tagPREEVENT_FRAME& key = keys_[slot.keySlot];
  // Key slots are reused, so only a matching sequence shows that the slot still holds the same key
  // frame.
  return !key.data.empty() && key.sequence == slot.keySequence;
}

const tagPREEVENT_FRAME* CPreEventStore::TakePreEventFrame(int flush) {
  int slots = SlotCount();
  if (!flush || slots == 0 || ringIndex_ < 0) return nullptr;
  for (int n = 1; n <= slots; ++n) {
    // With 5 slots and ringIndex_ 2 the visiting order is 3, 4, 0, 1, 2.
    int i = (ringIndex_ + n) % slots;
    tagPREEVENT_FRAME& slot = ring_[i];
    if (slot.data.empty() || slot.state != tagPREEVENT_FRAME::kWaiting) continue;
    // An inter frame whose key frame was overwritten since cannot be decoded
    // in front of the event: it is passed over.
    if (!KeyStillHeld(slot)) {
      slot.state = tagPREEVENT_FRAME::kStored;
      continue;
    }
    tagPREEVENT_FRAME& key = keys_[slot.keySlot];
    if (key.state == tagPREEVENT_FRAME::kWaiting) {
      // ringIndex_ stays as it is, so the next call reaches the same inter frame again, finds its
      // key already stored and hands out the inter frame itself.
      key.state = tagPREEVENT_FRAME::kStored;
      return &key;
    }
    slot.state = tagPREEVENT_FRAME::kStored;
    ringIndex_ = i;
    return &slot;
  }
  return nullptr;
}

}  // namespace events
