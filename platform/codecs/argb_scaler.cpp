#include "platform/codecs/argb_scaler.h"

#include "platform/codecs/scale_steps.h"
#include "platform/codecs/scratch_pages.h"

#include <immintrin.h>
#include <libyuv/cpu_id.h>
#include <libyuv/row.h>
#include <libyuv/scale_argb.h>

#include <algorithm>
#include <array>
#include <vector>

namespace codecs {
namespace {

// Where the column filter reads on the row: each target pixel's byte
// offset, and its two weights (127 - f, f) as 16-bit pairs repeated for the
// four bytes of a pixel, f being the top 7 bits of its position's fraction.
// For AVX-512, blocks of 16 target pixels whose pairs lie within 32 source
// pixels from the block's first: the block's first target pixel, its first
// source pixel, each target pixel's index from that, the weights in the
// order the block's lanes use them (of each four pixels, the first two,
// then the other two), and which of the 32 source pixels lie on the row.
// A row whose width is not a multiple of 16 ends with a block over its
// last 16 pixels: each pixel depends only on its own pair, so those done
// twice come out the same.
struct ColumnTable {
  static constexpr int kBlock = 16;
  std::vector<int32_t> offsets;
  std::vector<uint64_t> weights;
  std::vector<int32_t> blockTargets, blockFirsts, blockIndices;
  std::vector<uint64_t> blockWeights;
  std::vector<__mmask16> blockLowMasks, blockHighMasks;
  bool blocksFit = false;

  bool IsFor(int width, int x, int dx, int columns) const {
    return width == filledWidth_ && x == filledStart_ && dx == filledStep_ &&
           columns == filledColumns_;
  }

  // `columns` is how many source pixels the row has from the first one the
  // offsets count from.
  void Fill(int width, int x, int dx, int columns) {
    filledWidth_ = width;
    filledStart_ = x;
    filledStep_ = dx;
    filledColumns_ = columns;
    offsets.resize(static_cast<size_t>(width));
    weights.resize(static_cast<size_t>(width));
    for (int i = 0; i < width; ++i, x += dx) {
      const uint64_t f = static_cast<uint64_t>((x >> 9) & 0x7f);
      offsets[static_cast<size_t>(i)] = ((x >> 16) & 0xffff) * 4;
      weights[static_cast<size_t>(i)] = ((f << 8) | (0x7f ^ f)) * 0x0001000100010001ULL;
    }
    FillBlocks(width, columns);
  }

 private:
  int filledWidth_ = -1, filledStart_ = 0, filledStep_ = 0, filledColumns_ = 0;

  static __mmask16 FirstPixels(int count) {
    if (count >= 16) return __mmask16(0xffff);
    return count <= 0 ? __mmask16(0) : __mmask16((1u << count) - 1);
  }

  void FillBlocks(int width, int columns) {
    blockTargets.clear();
    for (int t = 0; t + kBlock <= width; t += kBlock) blockTargets.push_back(t);
    if (width >= kBlock && width % kBlock != 0) blockTargets.push_back(width - kBlock);
    const size_t blocks = blockTargets.size();
    blockFirsts.resize(blocks);
    blockIndices.resize(blocks * kBlock);
    blockWeights.resize(blocks * kBlock);
    blockLowMasks.resize(blocks);
    blockHighMasks.resize(blocks);
    blocksFit = blocks > 0;
    for (size_t b = 0; b < blocks; ++b) {
      const size_t target = static_cast<size_t>(blockTargets[b]), first = b * kBlock;
      blockFirsts[b] = offsets[target] / 4;
      for (size_t k = 0; k < kBlock; ++k) {
        blockIndices[first + k] = offsets[target + k] / 4 - blockFirsts[b];
        blocksFit = blocksFit && blockIndices[first + k] + 1 < 32;
      }
      for (size_t lane = 0; lane < 4; ++lane)
        for (size_t k = 0; k < 2; ++k) {
          blockWeights[first + lane * 2 + k] = weights[target + lane * 4 + k];
          blockWeights[first + 8 + lane * 2 + k] = weights[target + lane * 4 + 2 + k];
        }
      const int onRow = columns - blockFirsts[b];
      blockLowMasks[b] = FirstPixels(onRow);
      blockHighMasks[b] = FirstPixels(onRow - 16);
    }
  }
};

// The tables of the last few scales, made again only when a scale is not
// among them: a cell keeps its size from one picture to the next, and the
// cells of a split screen differ by a pixel where the window's width does
// not divide evenly (one table made again for each picture as they
// alternated).
const ColumnTable& TableFor(int width, int x, int dx, int columns) {
  constexpr size_t kKept = 4;
  thread_local std::array<ColumnTable, kKept> tables;
  thread_local size_t oldest = 0;
  for (const ColumnTable& table : tables)
    if (table.IsFor(width, x, dx, columns)) return table;
  ColumnTable& table = tables[oldest];
  oldest = (oldest + 1) % kKept;
  table.Fill(width, x, dx, columns);
  return table;
}

// One pixel: each byte of the pair at `pair` weighted, the sum's top bits.
void FilterPixel(uint8_t* target, const uint8_t* pair, uint64_t weights) {
  const int a = static_cast<int>(weights & 0xff), b = static_cast<int>((weights >> 8) & 0xff);
  for (int c = 0; c < 4; ++c) target[c] = static_cast<uint8_t>((pair[c] * a + pair[c + 4] * b) >> 7);
}

// Two pixel pairs (8 bytes each) into one 128-bit lane.
__attribute__((target("avx2"))) inline __m128i LoadPairs(const uint8_t* row, int32_t first,
                                                         int32_t second) {
  const __m128i low = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + first));
  return _mm_castpd_si128(
      _mm_loadh_pd(_mm_castsi128_pd(low), reinterpret_cast<const double*>(row + second)));
}

// Eight target pixels from `i`: the pairs gathered by their offsets, their
// bytes interleaved (first pixel's byte, second pixel's byte) and multiplied
// by the weights in one multiply-add, as libyuv's two-pixel filter does.
__attribute__((target("avx2"))) inline void FilterEight(uint8_t* target, const uint8_t* row,
                                                        const int32_t* offsets,
                                                        const uint64_t* weights, int i) {
  const __m256i interleave = _mm256_setr_epi8(0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15,
                                              0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15);
  __m256i low = _mm256_setr_m128i(LoadPairs(row, offsets[i], offsets[i + 1]),
                                  LoadPairs(row, offsets[i + 2], offsets[i + 3]));
  __m256i high = _mm256_setr_m128i(LoadPairs(row, offsets[i + 4], offsets[i + 5]),
                                   LoadPairs(row, offsets[i + 6], offsets[i + 7]));
  low = _mm256_maddubs_epi16(_mm256_shuffle_epi8(low, interleave),
                             _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weights + i)));
  high = _mm256_maddubs_epi16(
      _mm256_shuffle_epi8(high, interleave),
      _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weights + i + 4)));
  // Packed lane by lane: pixels 0 1 4 5 | 2 3 6 7, put back in order.
  const __m256i packed =
      _mm256_packus_epi16(_mm256_srli_epi16(low, 7), _mm256_srli_epi16(high, 7));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(target + i * 4),
                      _mm256_permute4x64_epi64(packed, _MM_SHUFFLE(3, 1, 2, 0)));
}

// The target pixels, eight a step. The last few, when the row has eight or
// more, are done by one more step over the row's last eight, as the blocks
// below do.
__attribute__((target("avx2"))) void FilterColumns(uint8_t* target, const uint8_t* row,
                                                   const ColumnTable& table, int width) {
  const int32_t* offsets = table.offsets.data();
  const uint64_t* weights = table.weights.data();
  int i = 0;
  for (; i + 8 <= width; i += 8) FilterEight(target, row, offsets, weights, i);
  if (i < width && width >= 8) {
    FilterEight(target, row, offsets, weights, width - 8);
    return;
  }
  for (; i < width; ++i) FilterPixel(target + i * 4, row + offsets[i], weights[i]);
}

// 64 bytes of two rows blended as libyuv's row interpolation does for a
// fraction f of 1 to 255: each byte (p0 * (256 - f) + p1 * f + 128) >> 8,
// the pair's bytes taken as signed (less 128) for the multiply-add.
// `fractions` holds the byte pair (256 - f, f) in every 16-bit lane.
__attribute__((target("avx512f,avx512bw"))) inline __m512i BlendRows(__m512i upper, __m512i lower,
                                                                    __m512i fractions) {
  const __m512i bias = _mm512_set1_epi8(static_cast<char>(0x80));
  const __m512i low = _mm512_sub_epi8(_mm512_unpacklo_epi8(upper, lower), bias);
  const __m512i high = _mm512_sub_epi8(_mm512_unpackhi_epi8(upper, lower), bias);
  return _mm512_packus_epi16(
      _mm512_srli_epi16(_mm512_add_epi16(_mm512_maddubs_epi16(fractions, low), bias), 8),
      _mm512_srli_epi16(_mm512_add_epi16(_mm512_maddubs_epi16(fractions, high), bias), 8));
}

// A target row with AVX-512, sixteen pixels a block: the block's 32 source
// pixels loaded whole from both source rows (only those on the row) and
// blended, each target pixel's pair picked out of them by index, the bytes
// of the pair interleaved and weighted as above. Without a second row (a
// fraction of 0) the upper row is taken as it is.
template <bool kBlend>
__attribute__((target("avx512f,avx512bw"))) void FilterColumnBlocks(uint8_t* target,
                                                                    const uint8_t* upper,
                                                                    const uint8_t* lower,
                                                                    __m512i fractions,
                                                                    const ColumnTable& table) {
  const __m512i one = _mm512_set1_epi32(1);
  const int blocks = static_cast<int>(table.blockFirsts.size());
  // Taken out of the table once: the stores into the target may alias it,
  // and reading the table again after each one cost more than the filter.
  const int32_t* targets = table.blockTargets.data();
  const int32_t* firsts = table.blockFirsts.data();
  const int32_t* indices = table.blockIndices.data();
  const uint64_t* blockWeights = table.blockWeights.data();
  const __mmask16* lowMasks = table.blockLowMasks.data();
  const __mmask16* highMasks = table.blockHighMasks.data();
  for (int b = 0; b < blocks; ++b) {
    const ptrdiff_t at = static_cast<ptrdiff_t>(firsts[b]) * 4;
    __m512i low = _mm512_maskz_loadu_epi32(lowMasks[b], upper + at);
    __m512i high = _mm512_maskz_loadu_epi32(highMasks[b], upper + at + 64);
    if constexpr (kBlend) {
      low = BlendRows(low, _mm512_maskz_loadu_epi32(lowMasks[b], lower + at), fractions);
      high = BlendRows(high, _mm512_maskz_loadu_epi32(highMasks[b], lower + at + 64), fractions);
    }
    const __m512i index = _mm512_loadu_si512(indices + b * ColumnTable::kBlock);
    const __m512i left = _mm512_permutex2var_epi32(low, index, high);
    const __m512i right = _mm512_permutex2var_epi32(low, _mm512_add_epi32(index, one), high);
    const uint64_t* weights = blockWeights + b * ColumnTable::kBlock;
    const __m512i firstTwo =
        _mm512_maddubs_epi16(_mm512_unpacklo_epi8(left, right), _mm512_loadu_si512(weights));
    const __m512i otherTwo =
        _mm512_maddubs_epi16(_mm512_unpackhi_epi8(left, right), _mm512_loadu_si512(weights + 8));
    _mm512_storeu_si512(target + static_cast<ptrdiff_t>(targets[b]) * 4,
                        _mm512_packus_epi16(_mm512_srli_epi16(firstTwo, 7),
                                            _mm512_srli_epi16(otherTwo, 7)));
  }
}

// The rows with AVX-512 blocks: each target row filtered straight from its
// two source rows.
__attribute__((target("avx512f,avx512bw"))) void ScaleDownByBlocks(
    const uint8_t* columns, int sourceStride, int sourceHeight, uint8_t* target,
    int targetStride, int targetWidth, int targetHeight, const ColumnTable& table,
    StreamedRows streamed) {
  TargetRows rows(target, targetStride, targetWidth, targetHeight, streamed);
  RowsDown down(sourceHeight, targetHeight);
  for (int j = 0; j < targetHeight; ++j, down.Next()) {
    const uint8_t* upper = columns + static_cast<ptrdiff_t>(down.upper()) * sourceStride;
    uint8_t* line = rows.Begin(j);
    const int fraction = down.fraction();
    if (fraction == 0) {
      FilterColumnBlocks<false>(line, upper, nullptr, _mm512_setzero_si512(), table);
    } else {
      // The byte pair (256 - f, f) in every 16-bit lane.
      const __m512i fractions =
          _mm512_set1_epi16(static_cast<short>((fraction << 8) | (256 - fraction)));
      FilterColumnBlocks<true>(line, upper, upper + sourceStride, fractions, table);
    }
    rows.End(j);
  }
}

// The sizes for which ARGBScale's bilinear filter scales down both ways
// with fractional steps; the cases it reduces or treats apart are left to it.
bool ScalesDownBilinear(int sourceWidth, int sourceHeight, int targetWidth, int targetHeight) {
  if (sourceWidth < 2 || sourceHeight < 2 || sourceWidth >= 32768 || sourceHeight >= 32768)
    return false;
  if (targetWidth >= sourceWidth || targetHeight >= sourceHeight) return false;
  if (targetHeight * 3 == sourceHeight) return false;
  const int dx = SlopeDown(sourceWidth, targetWidth).step;
  const int dy = SlopeDown(sourceHeight, targetHeight).step;
  return ((dx | dy) & 0xffff) != 0;
}

// Row by row: the two source rows around the target row's position blended
// (libyuv's own row interpolation) over the columns the filter reads, then
// the columns filtered into the target; with AVX-512, each block of the
// filter blends the source pixels it reads itself.
void ScaleDown(const uint8_t* source, int sourceStride, int sourceWidth, int sourceHeight,
               uint8_t* target, int targetStride, int targetWidth, int targetHeight,
               StreamedRows streamed) {
  const Slope across = SlopeDown(sourceWidth, targetWidth);
  // The columns read start at a multiple of 4.
  const int left = (across.start >> 16) & ~3;
  const ColumnTable& table =
      TableFor(targetWidth, across.start - (left << 16), across.step, sourceWidth - left);
  const uint8_t* columns = source + static_cast<ptrdiff_t>(left) * 4;
  if (table.blocksFit && libyuv::TestCpuFlag(libyuv::kCpuHasAVX512BW)) {
    ScaleDownByBlocks(columns, sourceStride, sourceHeight, target, targetStride, targetWidth,
                      targetHeight, table, streamed);
    return;
  }
  // The blended row ends one past the last pair's right pixel, rounded up
  // to a multiple of 4.
  const int64_t last = across.start + static_cast<int64_t>(targetWidth - 1) * across.step;
  const int right = std::min<int>(static_cast<int>((((last >> 16) + 1) + 1 + 3) & ~3), sourceWidth);
  const int rowBytes = (right - left) * 4;
  thread_local ScratchPages scratch;
  uint8_t* const row = scratch.Get(static_cast<size_t>(rowBytes) + 32);
  const auto blend = RowBlendFor(rowBytes);
  TargetRows rows(target, targetStride, targetWidth, targetHeight, streamed);
  RowsDown down(sourceHeight, targetHeight);
  for (int j = 0; j < targetHeight; ++j, down.Next()) {
    blend(row, columns + static_cast<ptrdiff_t>(down.upper()) * sourceStride, sourceStride,
          rowBytes, down.fraction());
    FilterColumns(rows.Begin(j), row, table, targetWidth);
    rows.End(j);
  }
}

}  // namespace

bool ScaleArgbBilinear(const uint8_t* source, int sourceStride, int sourceWidth, int sourceHeight,
                       uint8_t* target, int targetStride, int targetWidth, int targetHeight,
                       StreamedRows streamed) {
  if (source && target && targetWidth > 0 && targetHeight > 0 &&
      ScalesDownBilinear(sourceWidth, sourceHeight, targetWidth, targetHeight) &&
      libyuv::TestCpuFlag(libyuv::kCpuHasAVX2)) {
    ScaleDown(source, sourceStride, sourceWidth, sourceHeight, target, targetStride, targetWidth,
              targetHeight, streamed);
    return true;
  }
  return libyuv::ARGBScale(source, sourceStride, sourceWidth, sourceHeight, target, targetStride,
                           targetWidth, targetHeight, libyuv::kFilterBilinear) == 0;
}

}  // namespace codecs
