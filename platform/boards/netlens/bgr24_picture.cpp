#include "platform/boards/netlens/bgr24_picture.h"

#include <libyuv/convert_argb.h>

#if defined(__x86_64__)
// GCC 12's AVX-512 permute intrinsics start from an "undefined" vector that
// its own flow analysis then reports as uninitialised.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>
#include <libyuv/row.h>

#include <algorithm>
#include <array>
#endif

namespace netlens {

void I420ToBgr24BottomUpLibyuv(const Planes420& p, int width, int height, uint8_t* bgr) {
  // libyuv's 24-bit "RGB" is B, G, R in memory; a negative height turns the rows.
  libyuv::I420ToRGB24(p.y, p.yStride, p.u, p.uStride, p.v, p.vStride, bgr, width * 3, width,
                      -height);
}

#if defined(__x86_64__)
namespace {

#define NETLENS_AVX512 __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi")))

constexpr int kStep = 64;  // pixels a step

using Table = std::array<uint8_t, 64>;

// Where pixel p (0..63) of a step lies once the 16-bit values of pixels
// 0..31 and 32..63 are packed to bytes: the pack interleaves its two inputs
// by 128-bit lanes, 8 bytes of each.
constexpr int PackedAt(int p) {
  const int half = p / 32, q = p % 32;
  return 16 * (q / 8) + 8 * half + q % 8;
}

// The U, V byte pair of each pixel of one half (U at 0..31, V at 32..63 of
// the source vector; a pair serves two pixels).
constexpr Table ChromaPairs(int half) {
  Table t{};
  for (int b = 0; b < 64; ++b) {
    const int chroma = (half * 32 + b / 2) / 2;
    t[b] = static_cast<uint8_t>(b % 2 == 0 ? chroma : 32 + chroma);
  }
  return t;
}

// Each brightness byte of one half twice: y * 257 as a 16-bit value.
constexpr Table LumaTwice(int half) {
  Table t{};
  for (int b = 0; b < 64; ++b) t[b] = static_cast<uint8_t>(half * 32 + b / 2);
  return t;
}

// Output vector k (bytes 64k .. 64k + 63 of the step's B, G, R run): blue
// and green from the packed B (indexes 0..63) and G (64..127) vectors ...
constexpr Table BlueGreen(int k) {
  Table t{};
  for (int j = 0; j < 64; ++j) {
    const int at = 64 * k + j, pixel = at / 3, channel = at % 3;
    t[j] = static_cast<uint8_t>(PackedAt(pixel) + (channel == 1 ? 64 : 0));
  }
  return t;
}

// ... and red from the packed R vector where the mask says.
constexpr Table Red(int k) {
  Table t{};
  for (int j = 0; j < 64; ++j) t[j] = static_cast<uint8_t>(PackedAt((64 * k + j) / 3));
  return t;
}

constexpr uint64_t RedMask(int k) {
  uint64_t m = 0;
  for (int j = 0; j < 64; ++j)
    if ((64 * k + j) % 3 == 2) m |= uint64_t{1} << j;
  return m;
}

constexpr std::array<Table, 2> kChromaPairs{ChromaPairs(0), ChromaPairs(1)};
constexpr std::array<Table, 2> kLumaTwice{LumaTwice(0), LumaTwice(1)};
constexpr std::array<Table, 3> kBlueGreen{BlueGreen(0), BlueGreen(1), BlueGreen(2)};
constexpr std::array<Table, 3> kRed{Red(0), Red(1), Red(2)};
constexpr std::array<uint64_t, 3> kRedMask{RedMask(0), RedMask(1), RedMask(2)};

NETLENS_AVX512 inline __m512i Load(const Table& t) { return _mm512_loadu_si512(t.data()); }

NETLENS_AVX512 inline __mmask64 FirstBytes(int n) {
  return n >= 64 ? ~__mmask64{0} : (__mmask64{1} << n) - 1;
}

// libyuv's coefficients as 512-bit constants: the U, V weight pairs of each
// colour and the brightness scale and bias.
struct Coefficients {
  __m512i toBlue, toGreen, toRed, yScale, yBias, uvBias;
};

// One colour's U and V weights, in every 16-bit lane.
NETLENS_AVX512 inline __m512i WeightPairs(const uint8_t* weights) {
  return _mm512_set1_epi16(static_cast<int16_t>(weights[0] | weights[1] << 8));
}

NETLENS_AVX512 Coefficients Bt601() {
  const libyuv::YuvConstants& c = libyuv::kYuvI601Constants;
  return {WeightPairs(c.kUVToB), WeightPairs(c.kUVToG), WeightPairs(c.kUVToR),
          _mm512_set1_epi16(c.kYToRgb[0]), _mm512_set1_epi16(c.kYBiasToRgb[0]),
          _mm512_set1_epi8(static_cast<char>(0x80))};
}

// The colours of 32 pixels as 16-bit values, as libyuv's row step makes
// them: (UV - 128) weighed by pairs, y * 257 scaled and biased, shifted by 6.
struct Colours16 {
  __m512i b, g, r;
};

NETLENS_AVX512 inline Colours16 Half(__m512i chroma, __m512i luma, int half,
                                    const Coefficients& k) {
  const __m512i uv = _mm512_sub_epi8(_mm512_permutexvar_epi8(Load(kChromaPairs[half]), chroma),
                                     k.uvBias);
  __m512i y = _mm512_permutexvar_epi8(Load(kLumaTwice[half]), luma);
  y = _mm512_add_epi16(_mm512_mulhi_epu16(y, k.yScale), k.yBias);
  return {_mm512_srai_epi16(_mm512_adds_epi16(_mm512_maddubs_epi16(k.toBlue, uv), y), 6),
          _mm512_srai_epi16(_mm512_subs_epi16(y, _mm512_maddubs_epi16(k.toGreen, uv)), 6),
          _mm512_srai_epi16(_mm512_adds_epi16(_mm512_maddubs_epi16(k.toRed, uv), y), 6)};
}

// One row: `pixels` pixels from y, u, v to B, G, R bytes.
NETLENS_AVX512 void Row(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* out,
                        int pixels, const Coefficients& k) {
  for (int at = 0; at < pixels; at += kStep) {
    const int n = std::min(kStep, pixels - at);
    const auto chromaMask = static_cast<__mmask32>(FirstBytes((n + 1) / 2));
    const __m512i luma = _mm512_maskz_loadu_epi8(FirstBytes(n), y + at);
    const __m512i chroma =
        _mm512_inserti64x4(_mm512_castsi256_si512(_mm256_maskz_loadu_epi8(chromaMask, u + at / 2)),
                           _mm256_maskz_loadu_epi8(chromaMask, v + at / 2), 1);
    const Colours16 low = Half(chroma, luma, 0, k), high = Half(chroma, luma, 1, k);
    const __m512i b = _mm512_packus_epi16(low.b, high.b);
    const __m512i g = _mm512_packus_epi16(low.g, high.g);
    const __m512i r = _mm512_packus_epi16(low.r, high.r);
    uint8_t* to = out + 3 * at;
    for (int part = 0; part < 3; ++part) {
      const int bytes = 3 * n - 64 * part;
      if (bytes <= 0) break;
      __m512i bytesOut = _mm512_permutex2var_epi8(b, Load(kBlueGreen[part]), g);
      bytesOut = _mm512_mask_permutexvar_epi8(bytesOut, kRedMask[part], Load(kRed[part]), r);
      _mm512_mask_storeu_epi8(to + 64 * part, FirstBytes(bytes), bytesOut);
    }
  }
}

NETLENS_AVX512 void ConvertAvx512(const Planes420& p, int width, int height, uint8_t* bgr) {
  const Coefficients k = Bt601();
  const size_t rowBytes = static_cast<size_t>(width) * 3;
  for (int row = 0; row < height; ++row)
    Row(p.y + static_cast<ptrdiff_t>(row) * p.yStride,
        p.u + static_cast<ptrdiff_t>(row / 2) * p.uStride,
        p.v + static_cast<ptrdiff_t>(row / 2) * p.vStride,
        bgr + static_cast<size_t>(height - 1 - row) * rowBytes, width, k);
}

bool HasAvx512() {
  static const bool has = __builtin_cpu_supports("avx512f") &&
                          __builtin_cpu_supports("avx512bw") &&
                          __builtin_cpu_supports("avx512vl") &&
                          __builtin_cpu_supports("avx512vbmi");
  return has;
}

}  // namespace

bool Bgr24FastPathInUse() { return HasAvx512(); }

void I420ToBgr24BottomUp(const Planes420& planes, int width, int height, uint8_t* bgr) {
  if (HasAvx512() && width > 0 && height > 0)
    ConvertAvx512(planes, width, height, bgr);
  else
    I420ToBgr24BottomUpLibyuv(planes, width, height, bgr);
}

#else

bool Bgr24FastPathInUse() { return false; }

void I420ToBgr24BottomUp(const Planes420& planes, int width, int height, uint8_t* bgr) {
  I420ToBgr24BottomUpLibyuv(planes, width, height, bgr);
}

#endif

}  // namespace netlens
