#include "platform/codecs/uyvy_argb.h"

#include <immintrin.h>
#include <libyuv/convert_argb.h>
#include <libyuv/cpu_id.h>
#include <libyuv/row.h>

#include <cstring>

namespace codecs {
namespace {

// A row's luma and chroma bytes, in each 128-bit lane (eight pixels): each
// pixel's Y in both bytes of its word, and its pair's U, V.
struct alignas(64) LaneOrder {
  char bytes[64];
};

constexpr LaneOrder InEveryLane(const char (&lane)[16]) {
  LaneOrder order{};
  for (int i = 0; i < 64; ++i) order.bytes[i] = lane[i % 16];
  return order;
}

constexpr char kLuma[16] = {1, 1, 3, 3, 5, 5, 7, 7, 9, 9, 11, 11, 13, 13, 15, 15};
constexpr char kChroma[16] = {0, 2, 0, 2, 4, 6, 4, 6, 8, 10, 8, 10, 12, 14, 12, 14};
constexpr LaneOrder kLumaOrder = InEveryLane(kLuma);
constexpr LaneOrder kChromaOrder = InEveryLane(kChroma);

struct Constants {
  __m512i toBlue, toGreen, toRed, luma, lumaBias, lumaOrder, chromaOrder;
};

// One of libyuv's 32-byte constants in both halves of a register.
__attribute__((target("avx512f,avx512bw"))) inline __m512i Twice(const void* bytes) {
  alignas(64) uint8_t both[64];
  std::memcpy(both, bytes, 32);
  std::memcpy(both + 32, bytes, 32);
  return _mm512_load_si512(both);
}

// Thirty-two pixels (64 bytes of U Y V Y, fewer where `in` masks them) into
// 128 bytes of pixels: libyuv's steps, the luma scaled by its multiplier,
// the chroma (less 128) weighted into each colour, summed with saturation,
// shifted by 6 and clamped to a byte.
__attribute__((target("avx512f,avx512bw"))) inline void ConvertStep(const uint8_t* from,
                                                                    uint8_t* to, __mmask64 in,
                                                                    __mmask16 outLow,
                                                                    __mmask16 outHigh,
                                                                    const Constants& c) {
  const __m512i pairs = _mm512_maskz_loadu_epi8(in, from);
  const __m512i chroma =
      _mm512_sub_epi8(_mm512_shuffle_epi8(pairs, c.chromaOrder), _mm512_set1_epi8(char(0x80)));
  const __m512i luma = _mm512_add_epi16(
      _mm512_mulhi_epu16(_mm512_shuffle_epi8(pairs, c.lumaOrder), c.luma), c.lumaBias);
  const __m512i blue = _mm512_srai_epi16(
      _mm512_adds_epi16(_mm512_maddubs_epi16(c.toBlue, chroma), luma), 6);
  const __m512i green = _mm512_srai_epi16(
      _mm512_subs_epi16(luma, _mm512_maddubs_epi16(c.toGreen, chroma)), 6);
  const __m512i red = _mm512_srai_epi16(
      _mm512_adds_epi16(_mm512_maddubs_epi16(c.toRed, chroma), luma), 6);
  // Bytes B, G and R, 0xff: each lane's eight pixels in its low half.
  const __m512i blueGreen =
      _mm512_unpacklo_epi8(_mm512_packus_epi16(blue, blue), _mm512_packus_epi16(green, green));
  const __m512i redAlpha = _mm512_unpacklo_epi8(_mm512_packus_epi16(red, red),
                                                _mm512_set1_epi8(char(0xff)));
  // Lane k: pixels 8k..8k+3 in `first`, 8k+4..8k+7 in `second`.
  const __m512i first = _mm512_unpacklo_epi16(blueGreen, redAlpha);
  const __m512i second = _mm512_unpackhi_epi16(blueGreen, redAlpha);
  const __m512i low = _mm512_permutex2var_epi64(
      first, _mm512_setr_epi64(0, 1, 8, 9, 2, 3, 10, 11), second);
  const __m512i high = _mm512_permutex2var_epi64(
      first, _mm512_setr_epi64(4, 5, 12, 13, 6, 7, 14, 15), second);
  _mm512_mask_storeu_epi32(to, outLow, low);
  _mm512_mask_storeu_epi32(to + 64, outHigh, high);
}

__attribute__((target("avx512f,avx512bw"))) void ConvertRows(const uint8_t* source,
                                                             int sourceStride, uint8_t* target,
                                                             int targetStride, int width,
                                                             int height) {
  const libyuv::YuvConstants& yuv = libyuv::kYuvI601Constants;
  const Constants c{Twice(yuv.kUVToB),  Twice(yuv.kUVToG),
                    Twice(yuv.kUVToR),  Twice(yuv.kYToRgb),
                    Twice(yuv.kYBiasToRgb), _mm512_load_si512(kLumaOrder.bytes),
                    _mm512_load_si512(kChromaOrder.bytes)};
  const int whole = width & ~31;
  const int rest = width - whole;
  const __mmask64 restIn = rest ? (~0ULL >> (64 - rest * 2)) : 0;
  const __mmask16 restLow = static_cast<__mmask16>(rest >= 16 ? 0xffff : (1u << rest) - 1);
  const __mmask16 restHigh = static_cast<__mmask16>(rest > 16 ? (1u << (rest - 16)) - 1 : 0);
  for (int y = 0; y < height; ++y) {
    const uint8_t* from = source + static_cast<ptrdiff_t>(y) * sourceStride;
    uint8_t* to = target + static_cast<ptrdiff_t>(y) * targetStride;
    for (int x = 0; x < whole; x += 32)
      ConvertStep(from + x * 2, to + x * 4, ~0ULL, 0xffff, 0xffff, c);
    if (rest) ConvertStep(from + whole * 2, to + whole * 4, restIn, restLow, restHigh, c);
  }
}

}  // namespace

bool UyvyToArgb(const uint8_t* source, int sourceStride, uint8_t* target, int targetStride,
                int width, int height) {
  if (source && target && width > 0 && height > 0 && width % 2 == 0 &&
      libyuv::TestCpuFlag(libyuv::kCpuHasAVX512BW)) {
    ConvertRows(source, sourceStride, target, targetStride, width, height);
    return true;
  }
  return libyuv::UYVYToARGB(source, sourceStride, target, targetStride, width, height) == 0;
}

}  // namespace codecs
