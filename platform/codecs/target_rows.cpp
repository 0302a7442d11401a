#include "platform/codecs/target_rows.h"

#include <immintrin.h>

#include <algorithm>
#include <cstring>

#include "platform/codecs/scratch_pages.h"

namespace codecs {
namespace {

// Every line of a target row asked for, to be written: the row need not
// start on a line, so its last byte's line is asked for too.
inline void PrefetchRowForWriting(const uint8_t* row, int rowBytes) {
  for (int k = 0; k < rowBytes; k += 64) __builtin_prefetch(row + k, 1);
  __builtin_prefetch(row + rowBytes - 1, 1);
}

// A cell of a split screen has each row in a page of its own (the window's
// rows are 4 KiB apart), where the processor's own prefetch does not reach:
// the row after next is asked for while this one is filled, so that its
// stores do not wait for the lines.
inline void PrefetchRowAfterNext(uint8_t* line, int j, int targetStride, int targetWidth,
                                 int targetHeight) {
  if (j + 2 >= targetHeight) return;
  PrefetchRowForWriting(line + 2 * static_cast<ptrdiff_t>(targetStride), targetWidth * 4);
}

// How many rows ahead a streamed row's first and last line are asked for:
// they go through the caches (they may hold a neighbour's pixels), and a
// window's rows have mostly left them since the last picture.
constexpr int kEdgeLinesAhead = 4;

inline void PrefetchEdgeLines(uint8_t* row, int rowBytes) {
  __builtin_prefetch(row, 1);
  __builtin_prefetch(row + rowBytes - 1, 1);
}

// A row filled in a buffer of its own (in the first-level cache), out to the
// target: the whole 64-byte lines but the last with non-temporal stores, the
// first partial line and the rest as usual.
__attribute__((target("avx2"))) void StreamRow(uint8_t* target, const uint8_t* row,
                                               size_t bytes) {
  const uintptr_t at = reinterpret_cast<uintptr_t>(target);
  const size_t head = std::min<size_t>(((at + 63) & ~uintptr_t(63)) - at, bytes);
  std::memcpy(target, row, head);
  size_t done = head;
  for (; done + 64 < bytes; done += 64)
    for (size_t half = 0; half < 64; half += 32)
      _mm256_stream_si256(
          reinterpret_cast<__m256i*>(target + done + half),
          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + done + half)));
  std::memcpy(target + done, row + done, bytes - done);
}

}  // namespace

void PrefetchScaleTarget(uint8_t* target, int targetStride, int targetWidth, int targetHeight,
                         StreamedRows streamed) {
  if (!target || targetWidth <= 0 || streamed.from >= streamed.to) return;
  const int rowBytes = targetWidth * 4;
  const int whole = std::clamp(streamed.from, 0, targetHeight);
  for (int j = 0; j < whole; ++j)
    PrefetchRowForWriting(target + static_cast<ptrdiff_t>(j) * targetStride, rowBytes);
  for (int j = whole; j < std::min(whole + kEdgeLinesAhead, targetHeight); ++j)
    PrefetchEdgeLines(target + static_cast<ptrdiff_t>(j) * targetStride, rowBytes);
}

TargetRows::TargetRows(uint8_t* target, int stride, int width, int height,
                       StreamedRows streamed)
    : target_(target),
      stride_(stride),
      width_(width),
      height_(height),
      streamed_(streamed),
      bytes_(static_cast<size_t>(width) * 4) {
  thread_local ScratchPages ownRow;
  own_ = ownRow.Get(bytes_);
}

TargetRows::~TargetRows() {
  if (streamed_.from < streamed_.to) _mm_sfence();
}

uint8_t* TargetRows::Begin(int j) {
  uint8_t* row = Row(j);
  if (!IsStreamed(j + 2))
    PrefetchRowAfterNext(row, j, stride_, width_, height_);
  else if (j + kEdgeLinesAhead < height_)
    PrefetchEdgeLines(Row(j + kEdgeLinesAhead), static_cast<int>(bytes_));
  return IsStreamed(j) ? own_ : row;
}

void TargetRows::End(int j) {
  if (IsStreamed(j)) StreamRow(Row(j), own_, bytes_);
}

}  // namespace codecs
