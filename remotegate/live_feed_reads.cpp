/*
 * Wraps the shared feed's C calls for the live paths. The sequence and notice functions pass their
 * arguments on and reduce the result to a bool, while the two picture reads check the channel
 * first and then turn the feed's record into a length or a status code. No state is kept here: the
 * caller brings the last key sequence and the previous sequence to each encoded read and must
 * carry them to the next.
 */
#include "remotegate/live_feed_reads.h"

#include <algorithm>

#include "platform/sharedfeed/sharedfeed.h"

namespace rgate {
namespace {

char KindLetter(uint8_t codec) {
  switch (codec) {
    case 6: return 'U';
    case 7: return 'D';
    case 8: return 'L';
    default: return 'E';
  }
}

constexpr int64_t kSequenceMask = 0xFFFF;  // the recorder's sequences wrap at 65536

bool ValidChannel(int channel) { return channel >= 0 && channel < kLiveChannels; }

}  // namespace

bool ReadNewestSequences(uint32_t (&sequences)[kLiveSequenceEntries], int count) {
  return SHF_ReadEncodeInfoHeader(sequences, std::clamp(count, 1, kLiveSequenceEntries)) != 0;
}

bool ReadFrameNotice(uint32_t* notice) { return SHF_ReadFrameNotice(notice) != 0; }

bool WaitForFrameNotice(uint32_t seen, int timeoutMs) {
  return SHF_WaitFrameNotice(seen, timeoutMs) != 0;
}

void InterruptFrameWaits() { SHF_InterruptFrameWaits(); }

int ReadEncodedLiveFrame(int channel, bool keyRequest, int64_t* lastKeySequence,
                         int64_t previousSequence, uint8_t* buffer, uint32_t size, uint8_t* extra,
                         LiveFrameInfo* frame) {
  *frame = LiveFrameInfo{};
  // The size check comes before the subtraction because both are unsigned: a smaller size would
  // wrap to a huge room.
  if (!ValidChannel(channel) || size <= kLiveExtraBytes) return -2;
  const uint32_t room = size - kLiveExtraBytes;
  tagLIVE_ENCODE_INFO info{};
  auto read = [&](int mode) {
    return SHF_ReadCurrentEncodeInfoEx(channel, mode, &info, buffer, room, extra, kLiveExtraBytes) != 0;
  };
  // The newest frame is the one to take when it is a key frame, or when it
  // follows the frame taken last: no key frame can have come between. Only
  // otherwise is the key frame read (and copied) to see whether it is new.
  bool taken = false;
  if (!keyRequest && previousSequence >= 0) {
    if (!read(0)) return -2;
    const int64_t sequence = info.sequence;
    // The mask carries the successor over the wrap: after 65535 the expected sequence is 65536 &
    // 0xFFFF = 0. A gap, such as 7 after 5, leaves taken false, since a key frame may lie between.
    taken = info.keyFrame > 0 || sequence == previousSequence ||
            sequence == ((previousSequence + 1) & kSequenceMask);
    if (taken && info.keyFrame > 0) *lastKeySequence = sequence;
  }
  if (!taken) {
    // This read reuses info and buffer, so it replaces whatever the newest-frame read left there.
    if (!read(1)) return -2;
    if (keyRequest || static_cast<int64_t>(info.sequence) != *lastKeySequence) {
      *lastKeySequence = info.sequence;
    } else {
      // The stored key frame was already taken, so the newest frame is read over it; that one may
      // itself be a key frame by now and is then noted.
      if (!read(0)) return -2;
      if (info.keyFrame > 0) *lastKeySequence = info.sequence;
    }
  }
  // Set before the empty and loss returns, so the caller learns the sequence in those cases too.
  frame->sequence = info.sequence;
  if (info.dataLength == 0) return 0;
  if (info.videoLoss) return -3;
  frame->time = info.time;
  frame->kind = KindLetter(info.codec);
  frame->frameType = info.keyFrame > 0 ? 'I' : 'P';
  frame->width = info.width;
  frame->height = info.height;
  frame->extraLength = std::min(info.textLength, kLiveExtraBytes);
  return static_cast<int>(info.dataLength);
}

int ReadRawLivePicture(int channel, tagLIVE_IMAGE_INFO* info, uint8_t* buffer, uint32_t size,
                       uint8_t* extra) {
  *info = tagLIVE_IMAGE_INFO{};
  if (!ValidChannel(channel)) return -2;
  if (!SHF_ReadCurrentImageInfoEx(channel, info, buffer, size, extra, kLiveExtraBytes)) return 0;
  if (info->videoLoss) {
    info->textLength = 0;
    return -3;
  }
  info->textLength = std::min(info->textLength, kLiveExtraBytes);
  return static_cast<int>(info->dataLength);
}

}  // namespace rgate
