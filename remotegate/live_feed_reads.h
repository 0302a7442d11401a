#pragma once
// The live paths' reads of the shared feed: the newest encoded-frame
// sequence of every channel, a channel's encoded frame (its key frame when a
// stream starts or a new one came, else its newest frame) and its raw
// picture. Buffers are the senders' own; a frame is read into at most the
// capacity less the extra data that goes behind it.

#include <cstdint>

#include "platform/sharedfeed/shf_records.h"

namespace rgate {

inline constexpr int kLiveChannels = 32;
// The sequence table is read with one entry more than the channels.
inline constexpr int kLiveSequenceEntries = kLiveChannels + 1;
inline constexpr uint32_t kLiveBufferBytes = 1244260;
inline constexpr uint32_t kLiveExtraBytes = 2048;

// The newest sequence of channels 0..count-1 (count at most 33; entry 32 is
// 0); false when there is no feed.
bool ReadNewestSequences(uint32_t (&sequences)[kLiveSequenceEntries], int count);

// Waiting for a new frame: the feed's frame notice, read before the
// sequences (false without a feed), then a wait with it that ends when the
// recorder publishes a sequence, InterruptFrameWaits is called, or the time
// runs out (false; at once without a feed).
bool ReadFrameNotice(uint32_t* notice);
bool WaitForFrameNotice(uint32_t seen, int timeoutMs);
void InterruptFrameWaits();

struct LiveFrameInfo {
  win::SYSTEMTIME time{};
  char kind = 'E';       // 'E', 'U', 'D', 'L' for the recorder's kinds 5..8
  char frameType = 'P';  // 'I' key frame
  uint16_t width = 0;
  uint16_t height = 0;
  uint32_t extraLength = 0;
  int64_t sequence = -1;  // of the frame read; -1 when nothing was read
};

// The encoded frame of `channel` into `buffer` (capacity `size`, of which
// kLiveExtraBytes are left free behind the frame) and its extra data into
// `extra` (kLiveExtraBytes). The key frame is taken when `keyRequest` or a
// key frame other than *lastKeySequence is there, else the newest frame; a
// key frame taken moves *lastKeySequence. `previousSequence` is the
// sequence of the channel's frame taken last (-1 for none). The frame's
// length; -2 for a failed read or a channel outside 0..31, 0 for an empty
// frame, -3 on video loss.
int ReadEncodedLiveFrame(int channel, bool keyRequest, int64_t* lastKeySequence,
                         int64_t previousSequence, uint8_t* buffer, uint32_t size, uint8_t* extra,
                         LiveFrameInfo* frame);

// The raw picture of `channel` with its extra data (kLiveExtraBytes): its
// length; -2 for a channel outside 0..31, 0 for a failed read, -3 (and no
// extra data) on video loss.
int ReadRawLivePicture(int channel, tagLIVE_IMAGE_INFO* info, uint8_t* buffer, uint32_t size,
                       uint8_t* extra);

}  // namespace rgate
