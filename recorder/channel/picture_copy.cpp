#include "recorder/channel/picture_copy.h"

#include <cstring>

#include <emmintrin.h>

namespace channel {

void CopyForAnotherThread(std::vector<uint8_t>& target, const uint8_t* source, size_t length) {
  target.resize(length);
  uint8_t* to = target.data();
  // Up to the first 16-byte boundary of the target, and the end, copied plainly.
  size_t head = (16 - reinterpret_cast<uintptr_t>(to) % 16) % 16;
  if (head > length) head = length;
  std::memcpy(to, source, head);
  size_t i = head;
  for (; i + 64 <= length; i += 64) {
    const auto* from = reinterpret_cast<const __m128i*>(source + i);
    auto* into = reinterpret_cast<__m128i*>(to + i);
    const __m128i a = _mm_loadu_si128(from), b = _mm_loadu_si128(from + 1);
    const __m128i c = _mm_loadu_si128(from + 2), d = _mm_loadu_si128(from + 3);
    _mm_stream_si128(into, a);
    _mm_stream_si128(into + 1, b);
    _mm_stream_si128(into + 2, c);
    _mm_stream_si128(into + 3, d);
  }
  std::memcpy(to + i, source + i, length - i);
  _mm_sfence();  // the streaming stores seen before the picture is handed over
}

}  // namespace channel
