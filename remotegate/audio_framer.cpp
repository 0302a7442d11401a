/*
 * Cuts a byte stream into whole audio packets, however the chunks are split. An unfinished tail
 * stays in pending_ for the next Feed.
 */
#include "remotegate/audio_framer.h"

#include <algorithm>
#include <cstdint>

#include "common/records/program_records.h"

namespace rgate {

void CAudioFramer::Feed(const char* data, size_t length, const PacketSink& sink) {
  pending_.append(data, length);
  size_t p = 0;
  while (true) {
    const size_t left = pending_.size() - p;
    if (skip_ > 0) {
      const size_t dropped = std::min(skip_, left);
      skip_ -= dropped;
      p += dropped;
      if (skip_ > 0) break;
      continue;
    }
    const char* at = pending_.data() + p;
    // The greeting, recognised from its first byte on.
    if (!greeted_ && left > 0 && at[0] == 'N' && (left < 2 || at[1] == 'T')) {
      if (left < kGreetingBytes) break;
      greeted_ = true;
      p += kGreetingBytes;
      continue;
    }
    if (left < kHeaderBytes) break;
    // Low byte first: 0x40 then 0x01 is 0x0140, 320 bytes.
    const size_t payload = static_cast<uint8_t>(at[8]) | static_cast<size_t>(static_cast<uint8_t>(at[9])) << 8;
    const size_t whole = kHeaderBytes + payload;
    if (whole >= dvr::records::to_recorder::kMaxAudioBytes) {
      // Covers header and payload, and carries over between calls, so an oversized packet is
      // dropped without being gathered first.
      skip_ = whole;
      continue;
    }
    if (left < whole) break;
    // The view points into pending_, so it holds only during the call.
    if (payload > 0) sink(std::string_view(at, whole));
    p += whole;
  }
  pending_.erase(0, p);
}

}  // namespace rgate
