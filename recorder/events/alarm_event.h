#pragma once
// tagALARM_EVENT: one queued event, eleven 32-bit fields.

#include <cstddef>
#include <cstdint>

namespace events {

struct tagALARM_EVENT {
  uint32_t reserved0 = 0;
  int32_t kind = 0;          // dvr::config::EventKind
  uint32_t cameraMask = 0;   // bit i = camera i; 0 for events without camera
  int32_t index = -1;        // sensor number for EK_SENSOR, device event code for EK_POS
  int32_t state = 0;         // 1 the condition began, 0 it ended
  int32_t act = 0;           // 1 when the raiser wants the actions run
  int32_t defaultBits = 0;   // action bits when the action record has no alarm part
  uint32_t reserved[3] = {};
  uint32_t time = 0;         // seconds since 1970, UTC
};
static_assert(sizeof(tagALARM_EVENT) == 44);
static_assert(offsetof(tagALARM_EVENT, time) == 40);

// The lowest camera of a mask, -1 for none.
inline int FirstCamera(uint32_t mask) { return mask ? __builtin_ctz(mask) : -1; }

}  // namespace events
