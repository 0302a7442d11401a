/*
 * Cuts outgoing bytes into pieces and moves their buffers between queue and spare, so later pieces
 * can reuse earlier allocations.
 */
#include "remotegate/live_stream_context.h"

#include <algorithm>
#include <cstring>

namespace rgate {

void tagSTREAM_CONTEXT::Queue(const void* data, size_t length, size_t pieceBytes) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  // 2500 bytes with pieceBytes 1000 become pieces of 1000, 1000 and 500; pieceBytes must be above
  // 0 or done never advances.
  for (size_t done = 0; done < length;) {
    const size_t n = std::min(pieceBytes, length - done);
    std::vector<uint8_t> piece;
    if (!spare.empty()) {
      piece = std::move(spare.back());
      spare.pop_back();
    }
    piece.assign(p + done, p + done + n);
    queue.push_back(std::move(piece));
    done += n;
  }
}

void tagSTREAM_CONTEXT::ClearQueue() {
  while (!queue.empty()) {
    spare.push_back(std::move(queue.front()));
    queue.pop_front();
  }
  frontSent = 0;
}

}  // namespace rgate
