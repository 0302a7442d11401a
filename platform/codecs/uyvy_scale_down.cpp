#include "platform/codecs/uyvy_scale_down.h"

#include <immintrin.h>
#include <libyuv/cpu_id.h>

#include <array>
#include <cstring>
#include <vector>

#include "platform/codecs/scale_steps.h"
#include "platform/codecs/scratch_pages.h"

namespace codecs {
namespace {

constexpr int kBlock = 8;
// Bytes past a split row's end that a block's 16-byte load may read and the
// split of the row's last pixels (32 a step) may write.
constexpr int kRowSlack = 32;

// libyuv's BT.601 conversion (its kYuvI601Constants) works in 64ths of a
// level: each colour is the luma (the byte times 0x0101, times 18997, the
// top 16 bits, less 1160) plus the chroma (less 128) times a byte each (blue
// 128 U, green -25 U - 52 V, red 102 V), shifted down by 6. Here in 32nds,
// from luma and chroma filtered into 16 bits (each byte less 128, times
// 128), with rounding 16-bit multiplies: a multiplier is the 32nds of a
// level that one 128th of the input adds, times 32768. Blue's 128 U is the
// chroma halved.
constexpr short kLuma = 9536;  // 18997 * 0x0101 / 2^16 / 2 * 32768 / 128
// The luma's 32nds at a byte of 128: libyuv's at 64ths, less half of one
// for its truncated multiply, halved.
constexpr int kLumaOffset = 4188;
constexpr short kUToGreen = 25 * 128, kVToGreen = 52 * 128, kVToRed = 102 * 128;

// Where the filter reads, two blocks of eight target pixels a step, one in
// each half of a 256-bit register: for each block its first target pixel
// and the source pixel its load starts at, and for both together each
// pixel's pair as places within its block's load (a byte shuffle: left,
// right) and each pair's weights (128 - f, f), f being the top 7 bits of the
// position's fraction, laid out as the register takes them. A row whose
// width is not a multiple of 8 ends with a block over its last eight
// pixels, which gives those done twice the same values; an odd last block
// fills both halves of its step.
class BlockColumns {
 public:
  struct Step {
    std::array<int32_t, 2> targets, firsts;
    std::array<uint8_t, 32> pairs, weights;
  };

  bool IsFor(int width, Slope across) const {
    return width == width_ && across.start == start_ && across.step == step_;
  }

  void Fill(int width, Slope across) {
    width_ = width;
    start_ = across.start;
    step_ = across.step;
    std::vector<int32_t> targets;
    for (int t = 0; t + kBlock <= width; t += kBlock) targets.push_back(t);
    if (width % kBlock != 0) targets.push_back(width - kBlock);
    steps_.resize((targets.size() + 1) / 2);
    fits_ = true;
    for (size_t b = 0; b < targets.size(); ++b) {
      const size_t from = b % 2, to = b + 1 == targets.size() ? 2 : from + 1;
      for (size_t half = from; half < to; ++half)
        FillHalf(steps_[b / 2], half, targets[b], across);
    }
  }

  // Whether every block's pairs lie within 16 source pixels.
  bool fits() const { return fits_; }
  const std::vector<Step>& steps() const { return steps_; }

 private:
  int width_ = -1, start_ = 0, step_ = 0;
  bool fits_ = false;
  std::vector<Step> steps_;

  void FillHalf(Step& step, size_t half, int32_t target, Slope across) {
    const int64_t at = across.start + static_cast<int64_t>(target) * across.step;
    step.targets[half] = target;
    step.firsts[half] = static_cast<int32_t>(at >> 16);
    for (int k = 0; k < kBlock; ++k) {
      const int64_t x = at + static_cast<int64_t>(k) * across.step;
      const int place = static_cast<int>(x >> 16) - step.firsts[half];
      const int fraction = static_cast<int>((x >> 9) & 0x7f);
      fits_ = fits_ && place + 1 < 16;
      step.pairs[16 * half + 2 * k] = static_cast<uint8_t>(place);
      step.pairs[16 * half + 2 * k + 1] = static_cast<uint8_t>(place + 1);
      step.weights[16 * half + 2 * k] = static_cast<uint8_t>(128 - fraction);
      step.weights[16 * half + 2 * k + 1] = static_cast<uint8_t>(fraction);
    }
  }
};

// The columns of the last few scales, made again only for a scale not among
// them: a cell keeps its size from one picture to the next, and the cells of
// a split screen differ by a pixel where the window's width does not divide
// evenly.
const BlockColumns& ColumnsFor(int width, Slope across) {
  constexpr size_t kKept = 4;
  thread_local std::array<BlockColumns, kKept> kept;
  thread_local size_t oldest = 0;
  for (const BlockColumns& columns : kept)
    if (columns.IsFor(width, across)) return columns;
  BlockColumns& columns = kept[oldest];
  oldest = (oldest + 1) % kKept;
  columns.Fill(width, across);
  return columns;
}

// One split row's thirty-two bytes, picked by `order` out of both registers
// lane by lane: the lanes' halves come as the first register's low lane, the
// second's low lane, the first's high lane, the second's high lane, and are
// put back in order.
__attribute__((target("avx2"))) inline void StoreSplit(int8_t* row, __m256i first,
                                                       __m256i second, __m256i order) {
  const __m256i halves = _mm256_unpacklo_epi64(_mm256_shuffle_epi8(first, order),
                                               _mm256_shuffle_epi8(second, order));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(row), _mm256_permute4x64_epi64(halves, 0xd8));
}

// Thirty-two pixels of U Y V Y (64 bytes) into the three split rows.
__attribute__((target("avx2"))) inline void SplitThirtyTwo(const uint8_t* pairs, int8_t* luma,
                                                           int8_t* u, int8_t* v) {
  const __m256i lumaOrder = _mm256_broadcastsi128_si256(
      _mm_setr_epi8(1, 3, 5, 7, 9, 11, 13, 15, -1, -1, -1, -1, -1, -1, -1, -1));
  const __m256i uOrder = _mm256_broadcastsi128_si256(
      _mm_setr_epi8(0, 0, 4, 4, 8, 8, 12, 12, -1, -1, -1, -1, -1, -1, -1, -1));
  const __m256i vOrder = _mm256_broadcastsi128_si256(
      _mm_setr_epi8(2, 2, 6, 6, 10, 10, 14, 14, -1, -1, -1, -1, -1, -1, -1, -1));
  const __m256i bias = _mm256_set1_epi8(static_cast<char>(0x80));
  const __m256i first =
      _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(pairs)), bias);
  const __m256i second =
      _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(pairs + 32)), bias);
  StoreSplit(luma, first, second, lumaOrder);
  StoreSplit(u, first, second, uOrder);
  StoreSplit(v, first, second, vOrder);
}

// A U Y V Y row into three rows of signed bytes (each less 128): luma, and
// each pixel's pair's U and V. The row's last few pixels, fewer than
// thirty-two, are split again with the thirty-two that end the row (the row
// may be the picture's last, not to be read past; a copy of them would be
// read back before its stores reach the cache); a row narrower than that is
// read from a copy.
__attribute__((target("avx2"))) void SplitRow(const uint8_t* pairs, int width, int8_t* luma,
                                              int8_t* u, int8_t* v) {
  int x = 0;
  for (; x + 32 <= width; x += 32) SplitThirtyTwo(pairs + 2 * x, luma + x, u + x, v + x);
  if (x == width) return;
  if (width >= 32) {
    SplitThirtyTwo(pairs + 2 * (width - 32), luma + width - 32, u + width - 32, v + width - 32);
    return;
  }
  alignas(32) uint8_t row[64] = {};
  std::memcpy(row, pairs, static_cast<size_t>(width) * 2);
  SplitThirtyTwo(row, luma, u, v);
}

// Sixteen bytes at `first` in the low lane and sixteen at `second` in the
// high one.
__attribute__((target("avx2"))) inline __m256i LoadLanes(const void* first, const void* second) {
  return _mm256_inserti128_si256(
      _mm256_castsi128_si256(_mm_loadu_si128(static_cast<const __m128i*>(first))),
      _mm_loadu_si128(static_cast<const __m128i*>(second)), 1);
}

// One of the split rows filtered at two blocks' eight pixels, a block a lane.
__attribute__((target("avx2"))) inline __m256i Filter(const int8_t* row, int32_t first,
                                                      int32_t second, __m256i pairs,
                                                      __m256i weights) {
  return _mm256_maddubs_epi16(weights, _mm256_shuffle_epi8(LoadLanes(row + first, row + second),
                                                           pairs));
}

// A step's filtered luma and chroma turned into B G R 0xff and written.
__attribute__((target("avx2"), always_inline)) inline void Convert(uint8_t* target,
                                                                   const BlockColumns::Step& step,
                                                                   __m256i y, __m256i cu,
                                                                   __m256i cv) {
  const __m256i opaque = _mm256_set1_epi16(0xff);
  const __m256i lumaSlope = _mm256_set1_epi16(kLuma), lumaOffset = _mm256_set1_epi16(kLumaOffset);
  const __m256i uToGreen = _mm256_set1_epi16(kUToGreen), vToGreen = _mm256_set1_epi16(kVToGreen);
  const __m256i vToRed = _mm256_set1_epi16(kVToRed);
  const __m256i level = _mm256_add_epi16(_mm256_mulhrs_epi16(y, lumaSlope), lumaOffset);
  const __m256i blue = _mm256_srai_epi16(_mm256_adds_epi16(level, _mm256_srai_epi16(cu, 1)), 5);
  const __m256i green = _mm256_srai_epi16(
      _mm256_subs_epi16(level, _mm256_adds_epi16(_mm256_mulhrs_epi16(cu, uToGreen),
                                                 _mm256_mulhrs_epi16(cv, vToGreen))),
      5);
  const __m256i red =
      _mm256_srai_epi16(_mm256_adds_epi16(level, _mm256_mulhrs_epi16(cv, vToRed)), 5);
  // In each lane B0..B7 G0..G7 and R0..R7 0xff..: interleaved twice into
  // B G R 0xff, the lane's first four pixels and its last four.
  const __m256i blueGreen = _mm256_packus_epi16(blue, green);
  const __m256i redOpaque = _mm256_packus_epi16(red, opaque);
  const __m256i blueRed = _mm256_unpacklo_epi8(blueGreen, redOpaque);
  const __m256i greenOpaque = _mm256_unpackhi_epi8(blueGreen, redOpaque);
  const __m256i low = _mm256_unpacklo_epi8(blueRed, greenOpaque);
  const __m256i high = _mm256_unpackhi_epi8(blueRed, greenOpaque);
  const auto [left, right] = step.targets;
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(target + static_cast<ptrdiff_t>(left) * 4),
                      _mm256_permute2x128_si256(low, high, 0x20));
  if (right != left)
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(target + static_cast<ptrdiff_t>(right) * 4),
                        _mm256_permute2x128_si256(low, high, 0x31));
}

__attribute__((target("avx2"))) inline __m256i Load32(const void* bytes) {
  return _mm256_loadu_si256(static_cast<const __m256i*>(bytes));
}

// The target row from the split rows, two blocks of eight pixels a step, one
// in each 128-bit lane (the lanes' byte picks and arithmetic are each their
// own); an odd last block fills both lanes and is written once.
__attribute__((target("avx2"))) void FilterAndConvert(uint8_t* target, const int8_t* luma,
                                                      const int8_t* u, const int8_t* v,
                                                      const BlockColumns& columns) {
  for (const BlockColumns::Step& step : columns.steps()) {
    const auto [first, second] = step.firsts;
    const __m256i order = Load32(step.pairs.data()), weight = Load32(step.weights.data());
    Convert(target, step, Filter(luma, first, second, order, weight),
            Filter(u, first, second, order, weight), Filter(v, first, second, order, weight));
  }
}

__attribute__((target("avx2"))) void ScaleDown(const uint8_t* picture, int width, int height,
                                               uint8_t* rows, int stride, int rowsWidth,
                                               int rowsHeight, StreamedRows streamed,
                                               const BlockColumns& columns) {
  const int sourceStride = width * 2;
  // The blended row on whole cache lines, then the three split rows.
  const size_t blendedBytes = (static_cast<size_t>(sourceStride) + 32 + 63) / 64 * 64;
  const size_t splitRow = static_cast<size_t>(width) + kRowSlack;
  thread_local ScratchPages scratch;
  uint8_t* const blended = scratch.Get(blendedBytes + 3 * splitRow);
  int8_t* const luma = reinterpret_cast<int8_t*>(blended + blendedBytes);
  int8_t* const u = luma + splitRow;
  int8_t* const v = u + splitRow;
  const auto blend = RowBlendFor(sourceStride);
  TargetRows target(rows, stride, rowsWidth, rowsHeight, streamed);
  RowsDown down(height, rowsHeight);
  for (int j = 0; j < rowsHeight; ++j, down.Next()) {
    const uint8_t* upper = picture + static_cast<ptrdiff_t>(down.upper()) * sourceStride;
    const int fraction = down.fraction();
    if (fraction != 0) {
      blend(blended, upper, sourceStride, sourceStride, fraction);
      upper = blended;
    }
    SplitRow(upper, width, luma, u, v);
    FilterAndConvert(target.Begin(j), luma, u, v, columns);
    target.End(j);
  }
}

}  // namespace

bool ScaleDownUyvyToArgb(const uint8_t* picture, int width, int height, uint8_t* rows,
                         int stride, int rowsWidth, int rowsHeight, StreamedRows streamed) {
  if (!picture || !rows || width % 2 != 0 || width >= 32768 || height >= 32768 ||
      rowsWidth < kBlock || rowsWidth >= width || rowsHeight <= 0 || rowsHeight >= height ||
      !libyuv::TestCpuFlag(libyuv::kCpuHasAVX2))
    return false;
  const BlockColumns& columns = ColumnsFor(rowsWidth, SlopeDown(width, rowsWidth));
  if (!columns.fits()) return false;
  ScaleDown(picture, width, height, rows, stride, rowsWidth, rowsHeight, streamed, columns);
  return true;
}

}  // namespace codecs
