#pragma once
// CPreEventStore: a camera's most recent frames while they are not being
// recorded, so that the frames just before an event can be stored in front
// of it. Inter frames go round a ring of PreSave slots (at most 10); key
// frames alternate between two key slots. A flush hands out the key frame
// that the oldest waiting inter frame depends on, then the waiting frames in
// ring order. Only the capture thread of the camera touches it.

#include <array>
#include <cstdint>
#include <vector>

#include "common/config/camera_config.h"
#include "platform/win/systime.h"

namespace events {

struct tagPREEVENT_FRAME {
  static constexpr int32_t kEmpty = 0;    // never filled
  static constexpr int32_t kStored = 1;   // stored at arrival, or handed out already
  static constexpr int32_t kWaiting = 2;

  uint32_t width = 0, height = 0, length = 0;
  std::vector<uint8_t> data;
  win::SYSTEMTIME time = {};
  int32_t state = kEmpty;
  int32_t sequence = 0;
  uint8_t kind = 0;        // the frame kind given to the encoded-frame path
  int32_t keyFlag = 0;     // not 0 for a key frame
  int32_t valid = 0;
  int32_t keySlot = -1;    // the key slot holding the newest key frame at filling
  int32_t keySequence = 0; // that key frame's sequence
};

class CPreEventStore {
 public:
  static constexpr int kMaxSlots = 10;
  static constexpr int kKeySlots = 2;

  // The camera record (PreSave, PreSkips) is read at every use.
  explicit CPreEventStore(const dvr::config::tagCAMERA_CONFIG* camera) : camera_(camera) {}

  // Keeps a copy of a frame. `saving`: the frame is being stored as it
  // arrives. `postEventCounter`: the view's count of frames still to store
  // after an event.
  void KeepPreEventFrame(int saving, const win::SYSTEMTIME& time, uint32_t width,
                         uint32_t height, uint8_t kind, int keyFlag, int sequence,
                         const uint8_t* data, uint32_t length, int postEventCounter);
  // The next waiting frame, or null. The slot stays the store's; the caller
  // reads it before the next call.
  const tagPREEVENT_FRAME* TakePreEventFrame(int flush);

  const tagPREEVENT_FRAME& GetSlot(int i) const { return ring_[i]; }
  const tagPREEVENT_FRAME& GetKeySlot(int i) const { return keys_[i]; }

 private:
  int SlotCount() const;
  static void Fill(tagPREEVENT_FRAME& slot, int saving, const win::SYSTEMTIME& time,
                   uint32_t width, uint32_t height, uint8_t kind, int keyFlag, int sequence,
                   const uint8_t* data, uint32_t length);
  // Whether the key frame an inter frame was kept with is still held.
  bool KeyStillHeld(const tagPREEVENT_FRAME& slot) const;

  const dvr::config::tagCAMERA_CONFIG* camera_;
  std::array<tagPREEVENT_FRAME, kMaxSlots> ring_;
  std::array<tagPREEVENT_FRAME, kKeySlots> keys_;
  int ringIndex_ = -1;
  int keyIndex_ = -1;
};

}  // namespace events
