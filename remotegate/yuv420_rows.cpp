#include "remotegate/yuv420_rows.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace rgate {
namespace {

void TakePairs(int groupBytes, const uint8_t* top, const uint8_t* bottom, int from, int pairs,
               const Yuv420Rows& out) {
  const int second = groupBytes / 2 + 1;
  for (int p = from; p < pairs; ++p) {
    const int at = groupBytes * p;
    out.topLuma[2 * p] = top[at + 1];
    out.topLuma[2 * p + 1] = top[at + second];
    out.bottomLuma[2 * p] = bottom[at + 1];
    out.bottomLuma[2 * p + 1] = bottom[at + second];
    out.u[p] = static_cast<uint8_t>((top[at] + bottom[at] + 1) >> 1);
    out.v[p] = static_cast<uint8_t>((top[at + 2] + bottom[at + 2] + 1) >> 1);
  }
}

#if defined(__x86_64__)
// Pairs one vector step of the halving takes: 128 source bytes of each row.
constexpr int kVectorPairs = 16;

// Tuned as a processor with AVX2 is: the generic tuning splits every
// unaligned 32-byte load and store in two.
#define RGATE_AVX2 __attribute__((target("avx2,tune=haswell")))
#define RGATE_AVX2_STEP __attribute__((target("avx2,tune=haswell"), always_inline)) inline

RGATE_AVX2_STEP __m256i Load(const uint8_t* at) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
}

// 32 values of at most 255, one in each 32-bit lane of part[0..3], as 32
// bytes in their order (the packs work within 128-bit lanes; the last
// permutation puts their quarters back in order).
RGATE_AVX2_STEP __m256i Narrow(const __m256i (&part)[4]) {
  const __m256i packed = _mm256_packus_epi16(_mm256_packs_epi32(part[0], part[1]),
                                             _mm256_packs_epi32(part[2], part[3]));
  return _mm256_permutevar8x32_epi32(packed, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
}

// The halving's brightness: bytes 1 and 5 of every 8, the second byte of
// every 32-bit lane.
RGATE_AVX2_STEP void HalveLuma(const __m256i (&row)[4], uint8_t* luma) {
  const __m256i low = _mm256_set1_epi32(0xFF);
  __m256i part[4];
  for (int i = 0; i < 4; ++i) part[i] = _mm256_and_si256(_mm256_srli_epi32(row[i], 8), low);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(luma), Narrow(part));
}

// The halving's colour: bytes 0 (U) and 2 (V) of every 8 of the rows' mean
// (pavgb: halves rounded up), gathered as U V U V, then parted.
RGATE_AVX2_STEP void HalveChroma(const __m256i (&top)[4], const __m256i (&bottom)[4], uint8_t* u,
                            uint8_t* v) {
  const __m256i uLane = _mm256_set1_epi64x(0xFF);
  const __m256i vLane = _mm256_set1_epi64x(0xFF00000000);
  __m256i part[4];
  for (int i = 0; i < 4; ++i) {
    const __m256i mean = _mm256_avg_epu8(top[i], bottom[i]);
    part[i] = _mm256_or_si256(_mm256_and_si256(mean, uLane),
                              _mm256_and_si256(_mm256_slli_epi64(mean, 16), vLane));
  }
  const __m256i uv = Narrow(part);
  const __m256i parted =
      _mm256_packus_epi16(_mm256_and_si256(uv, _mm256_set1_epi16(0xFF)), _mm256_srli_epi16(uv, 8));
  const __m256i ordered = _mm256_permute4x64_epi64(parted, 0xD8);  // U 0..15, V 0..15
  _mm_storeu_si128(reinterpret_cast<__m128i*>(u), _mm256_castsi256_si128(ordered));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(v), _mm256_extracti128_si256(ordered, 1));
}

RGATE_AVX2 int HalvePairs(const uint8_t* top, const uint8_t* bottom, int pairs,
                          const Yuv420Rows& out) {
  int p = 0;
  for (; p + kVectorPairs <= pairs; p += kVectorPairs) {
    __m256i t[4], b[4];
    for (int i = 0; i < 4; ++i) {
      t[i] = Load(top + 8 * p + 32 * i);
      b[i] = Load(bottom + 8 * p + 32 * i);
    }
    HalveLuma(t, out.topLuma + 2 * p);
    HalveLuma(b, out.bottomLuma + 2 * p);
    HalveChroma(t, b, out.u + p, out.v + p);
  }
  return p;
}

const bool kHasAvx2 = __builtin_cpu_supports("avx2");
#endif

}  // namespace

void TakeYuv420Rows(int groupBytes, const uint8_t* top, const uint8_t* bottom, int pairs,
                    const Yuv420Rows& out) {
  int from = 0;
#if defined(__x86_64__)
  if (groupBytes == 8 && kHasAvx2) from = HalvePairs(top, bottom, pairs, out);
#endif
  TakePairs(groupBytes, top, bottom, from, pairs, out);
}

}  // namespace rgate
