#include "platform/codecs/uyvy_scale_down.h"

#include <immintrin.h>
#include <libyuv/cpu_id.h>

#include <array>
#include <cstring>
#include <vector>

#include "platform/codecs/scale_steps.h"

namespace codecs {
namespace {

constexpr int kBlock = 8;
// Bytes past a split row's end that a block's 16-byte load may read and the
// split of the row's last pixels may write.
constexpr int kRowSlack = 16;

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

// Where the filter reads: for each block of eight target pixels, its first
// target pixel, the source pixel its load starts at, each pixel's pair as
// places within the load (a byte shuffle: left, right), and each pair's
// weights (128 - f, f), f being the top 7 bits of the position's fraction.
// A row whose width is not a multiple of 8 ends with a block over its last
// eight pixels, which gives those done twice the same values.
class BlockColumns {
 public:
  bool IsFor(int width, Slope across) const {
    return width == width_ && across.start == start_ && across.step == step_;
  }

  void Fill(int width, Slope across) {
    width_ = width;
    start_ = across.start;
    step_ = across.step;
    targets_.clear();
    for (int t = 0; t + kBlock <= width; t += kBlock) targets_.push_back(t);
    if (width % kBlock != 0) targets_.push_back(width - kBlock);
    firsts_.resize(targets_.size());
    pairs_.resize(targets_.size());
    weights_.resize(targets_.size());
    fits_ = true;
    for (size_t b = 0; b < targets_.size(); ++b) {
      const int64_t at = across.start + static_cast<int64_t>(targets_[b]) * across.step;
      firsts_[b] = static_cast<int32_t>(at >> 16);
      for (int k = 0; k < kBlock; ++k) {
        const int64_t x = at + static_cast<int64_t>(k) * across.step;
        const int place = static_cast<int>(x >> 16) - firsts_[b];
        const int fraction = static_cast<int>((x >> 9) & 0x7f);
        fits_ = fits_ && place + 1 < 16;
        pairs_[b][2 * k] = static_cast<uint8_t>(place);
        pairs_[b][2 * k + 1] = static_cast<uint8_t>(place + 1);
        weights_[b][2 * k] = static_cast<uint8_t>(128 - fraction);
        weights_[b][2 * k + 1] = static_cast<uint8_t>(fraction);
      }
    }
  }

  // Whether every block's pairs lie within 16 source pixels.
  bool fits() const { return fits_; }
  size_t blocks() const { return targets_.size(); }
  const int32_t* targets() const { return targets_.data(); }
  const int32_t* firsts() const { return firsts_.data(); }
  const std::array<uint8_t, 16>* pairs() const { return pairs_.data(); }
  const std::array<uint8_t, 16>* weights() const { return weights_.data(); }

 private:
  int width_ = -1, start_ = 0, step_ = 0;
  bool fits_ = false;
  std::vector<int32_t> targets_, firsts_;
  std::vector<std::array<uint8_t, 16>> pairs_, weights_;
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

// One split row's sixteen bytes, picked by `order` out of both registers.
__attribute__((target("avx2"))) inline void StoreSplit(int8_t* row, __m128i first,
                                                       __m128i second, __m128i order) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(row),
                   _mm_unpacklo_epi64(_mm_shuffle_epi8(first, order),
                                      _mm_shuffle_epi8(second, order)));
}

// Sixteen pixels of U Y V Y (32 bytes) into the three split rows.
__attribute__((target("avx2"))) inline void SplitSixteen(const uint8_t* pairs, int8_t* luma,
                                                         int8_t* u, int8_t* v) {
  const __m128i lumaOrder = _mm_setr_epi8(1, 3, 5, 7, 9, 11, 13, 15, -1, -1, -1, -1, -1, -1, -1, -1);
  const __m128i uOrder = _mm_setr_epi8(0, 0, 4, 4, 8, 8, 12, 12, -1, -1, -1, -1, -1, -1, -1, -1);
  const __m128i vOrder = _mm_setr_epi8(2, 2, 6, 6, 10, 10, 14, 14, -1, -1, -1, -1, -1, -1, -1, -1);
  const __m128i bias = _mm_set1_epi8(static_cast<char>(0x80));
  const __m128i first =
      _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pairs)), bias);
  const __m128i second =
      _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pairs + 16)), bias);
  StoreSplit(luma, first, second, lumaOrder);
  StoreSplit(u, first, second, uOrder);
  StoreSplit(v, first, second, vOrder);
}

// A U Y V Y row into three rows of signed bytes (each less 128): luma, and
// each pixel's pair's U and V. The row's last few pixels, fewer than
// sixteen, are read from a copy: the row may be the picture's last.
__attribute__((target("avx2"))) void SplitRow(const uint8_t* pairs, int width, int8_t* luma,
                                              int8_t* u, int8_t* v) {
  int x = 0;
  for (; x + 16 <= width; x += 16) SplitSixteen(pairs + 2 * x, luma + x, u + x, v + x);
  if (x == width) return;
  alignas(16) uint8_t rest[32] = {};
  std::memcpy(rest, pairs + 2 * x, static_cast<size_t>(width - x) * 2);
  SplitSixteen(rest, luma + x, u + x, v + x);
}

// One of the split rows filtered at a block's eight pixels.
__attribute__((target("avx2"))) inline __m128i Filter(const int8_t* row, __m128i pairs,
                                                      __m128i weights) {
  return _mm_maddubs_epi16(
      weights, _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row)), pairs));
}

// The target row from the split rows, a block of eight pixels a step.
__attribute__((target("avx2"))) void FilterAndConvert(uint8_t* target, const int8_t* luma,
                                                      const int8_t* u, const int8_t* v,
                                                      const BlockColumns& columns) {
  const __m128i opaque = _mm_set1_epi16(0xff);
  const __m128i lumaSlope = _mm_set1_epi16(kLuma), lumaOffset = _mm_set1_epi16(kLumaOffset);
  const __m128i uToGreen = _mm_set1_epi16(kUToGreen), vToGreen = _mm_set1_epi16(kVToGreen);
  const __m128i vToRed = _mm_set1_epi16(kVToRed);
  const int32_t* targets = columns.targets();
  const int32_t* firsts = columns.firsts();
  const auto* pairs = columns.pairs();
  const auto* weights = columns.weights();
  for (size_t b = 0; b < columns.blocks(); ++b) {
    const __m128i order = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pairs[b].data()));
    const __m128i weight = _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights[b].data()));
    const int32_t first = firsts[b];
    const __m128i y = Filter(luma + first, order, weight);
    const __m128i cu = Filter(u + first, order, weight);
    const __m128i cv = Filter(v + first, order, weight);
    const __m128i level = _mm_add_epi16(_mm_mulhrs_epi16(y, lumaSlope), lumaOffset);
    const __m128i blue = _mm_srai_epi16(_mm_adds_epi16(level, _mm_srai_epi16(cu, 1)), 5);
    const __m128i green = _mm_srai_epi16(
        _mm_subs_epi16(level, _mm_adds_epi16(_mm_mulhrs_epi16(cu, uToGreen),
                                             _mm_mulhrs_epi16(cv, vToGreen))),
        5);
    const __m128i red = _mm_srai_epi16(_mm_adds_epi16(level, _mm_mulhrs_epi16(cv, vToRed)), 5);
    // B0..B7 G0..G7 and R0..R7 0xff..: interleaved twice into B G R 0xff.
    const __m128i blueGreen = _mm_packus_epi16(blue, green);
    const __m128i redOpaque = _mm_packus_epi16(red, opaque);
    const __m128i blueRed = _mm_unpacklo_epi8(blueGreen, redOpaque);
    const __m128i greenOpaque = _mm_unpackhi_epi8(blueGreen, redOpaque);
    uint8_t* at = target + static_cast<ptrdiff_t>(targets[b]) * 4;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at), _mm_unpacklo_epi8(blueRed, greenOpaque));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at + 16),
                     _mm_unpackhi_epi8(blueRed, greenOpaque));
  }
}

__attribute__((target("avx2"))) void ScaleDown(const uint8_t* picture, int width, int height,
                                               uint8_t* rows, int stride, int rowsWidth,
                                               int rowsHeight, StreamedRows streamed,
                                               const BlockColumns& columns) {
  const int sourceStride = width * 2;
  thread_local std::vector<uint8_t> blended;
  thread_local std::vector<int8_t> split;
  blended.resize(static_cast<size_t>(sourceStride) + 32);
  const size_t splitRow = static_cast<size_t>(width) + kRowSlack;
  split.resize(3 * splitRow);
  int8_t* const luma = split.data();
  int8_t* const u = luma + splitRow;
  int8_t* const v = u + splitRow;
  const auto blend = RowBlendFor(sourceStride);
  TargetRows target(rows, stride, rowsWidth, rowsHeight, streamed);
  RowsDown down(height, rowsHeight);
  for (int j = 0; j < rowsHeight; ++j, down.Next()) {
    const uint8_t* upper = picture + static_cast<ptrdiff_t>(down.upper()) * sourceStride;
    const int fraction = down.fraction();
    if (fraction != 0) {
      blend(blended.data(), upper, sourceStride, sourceStride, fraction);
      upper = blended.data();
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
