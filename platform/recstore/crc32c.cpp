#include "platform/recstore/crc32c.h"

#include <array>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace recstore {
namespace {

constexpr uint32_t kReflectedPolynomial = 0x82F63B78u;

uint32_t Crc32cSoftware(const uint8_t* p, size_t n, uint32_t crc) {
  static const auto table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (kReflectedPolynomial & (0u - (c & 1u)));
      t[i] = c;
    }
    return t;
  }();
  while (n--) crc = table[(crc ^ *p++) & 0xFF] ^ (crc >> 8);
  return crc;
}

// The routines of one processor: a checksum, and a copy that checksums what
// it copies.
struct Crc32cRoutines {
  uint32_t (*sum)(const uint8_t*, size_t, uint32_t);
  uint32_t (*copy)(uint8_t*, const uint8_t*, size_t, uint32_t);
};

template <uint32_t (*Sum)(const uint8_t*, size_t, uint32_t)>
uint32_t CopyThenSum(uint8_t* to, const uint8_t* from, size_t n, uint32_t crc) {
  std::memcpy(to, from, n);
  return Sum(to, n, crc);
}

#if defined(__x86_64__)

__attribute__((target("sse4.2"))) uint32_t Crc32cScalar(const uint8_t* p, size_t n, uint32_t crc) {
  uint64_t c = crc;
  while (n >= 8) {
    uint64_t word;
    std::memcpy(&word, p, 8);
    c = _mm_crc32_u64(c, word);
    p += 8;
    n -= 8;
  }
  uint32_t c32 = uint32_t(c);
  while (n--) c32 = _mm_crc32_u8(c32, *p++);
  return c32;
}

// Folding: 16 bytes S (the lower quadword holds the higher powers of x, as
// the bytes come first) stand for S(x); moving them `bits` further along the
// message multiplies them by x^bits, which two carry-less multiplies do with
// x^(bits+63) and x^(bits-1) mod P (one x less each: a carry-less multiply of
// reflected operands yields the product times x). The constants are made
// once from the polynomial (0x1EDC6F41, normal bit order).
struct FoldConstants {
  uint64_t high, low;
};

uint64_t ReflectedPowerOfX(unsigned exponent) {
  uint64_t r = 1;
  for (unsigned i = 0; i < exponent; ++i) {
    r <<= 1;
    if (r & (1ull << 32)) r ^= 0x11EDC6F41ull;
  }
  uint64_t out = 0;  // degree d at bit 63 - d
  for (int d = 0; d < 32; ++d)
    if (r >> d & 1) out |= 1ull << (63 - d);
  return out;
}

FoldConstants FoldBy(unsigned bits) {
  return {ReflectedPowerOfX(bits + 63), ReflectedPowerOfX(bits - 1)};
}

#define RECSTORE_WIDE __attribute__((target("avx512f,avx512vl,vpclmulqdq,pclmul,sse4.2")))

// Each 16-byte lane moved `bits` on (the constants in every lane), and the
// bytes found there added.
RECSTORE_WIDE inline __m512i FoldOnto(__m512i lanes, __m512i constants, __m512i next) {
  return _mm512_ternarylogic_epi64(_mm512_clmulepi64_epi128(lanes, constants, 0x00),
                                   _mm512_clmulepi64_epi128(lanes, constants, 0x11), next, 0x96);
}

RECSTORE_WIDE inline __m512i Broadcast(const FoldConstants& k) {
  return _mm512_set_epi64(int64_t(k.low), int64_t(k.high), int64_t(k.low), int64_t(k.high),
                          int64_t(k.low), int64_t(k.high), int64_t(k.low), int64_t(k.high));
}

// 64 bytes at `at`, also stored at `to` when copying.
template <bool kCopy>
RECSTORE_WIDE inline __m512i Take(uint8_t* to, const uint8_t* p, size_t at) {
  const __m512i bytes = _mm512_loadu_si512(p + at);
  if (kCopy) _mm512_storeu_si512(to + at, bytes);
  return bytes;
}

// Four 64-byte accumulators over 256 bytes a step, folded into one, its four
// lanes into one, the last whole 16-byte blocks onto that; the crc32
// instruction reduces the 16 bytes left and takes the tail. With kCopy the
// bytes read are also stored at `to`, in the same pass.
template <bool kCopy>
RECSTORE_WIDE uint32_t Crc32cWide(uint8_t* to, const uint8_t* p, size_t n, uint32_t crc) {
  if (n < 256) {
    if (kCopy) std::memcpy(to, p, n);
    return Crc32cScalar(p, n, crc);
  }
  static const FoldConstants by2048 = FoldBy(2048), by512 = FoldBy(512), by384 = FoldBy(384),
                             by256 = FoldBy(256), by128 = FoldBy(128);
  const __m512i step = Broadcast(by2048);
  const __m512i next = Broadcast(by512);
  __m512i a0 = _mm512_xor_si512(Take<kCopy>(to, p, 0), _mm512_zextsi128_si512(_mm_cvtsi32_si128(int(crc))));
  __m512i a1 = Take<kCopy>(to, p, 64);
  __m512i a2 = Take<kCopy>(to, p, 128);
  __m512i a3 = Take<kCopy>(to, p, 192);
  size_t at = 256;
  for (; n - at >= 256; at += 256) {
    a0 = FoldOnto(a0, step, Take<kCopy>(to, p, at));
    a1 = FoldOnto(a1, step, Take<kCopy>(to, p, at + 64));
    a2 = FoldOnto(a2, step, Take<kCopy>(to, p, at + 128));
    a3 = FoldOnto(a3, step, Take<kCopy>(to, p, at + 192));
  }
  __m512i a = FoldOnto(FoldOnto(FoldOnto(a0, next, a1), next, a2), next, a3);
  for (; n - at >= 64; at += 64) a = FoldOnto(a, next, Take<kCopy>(to, p, at));
  // Lane i lies (3 - i) * 16 bytes before the last one, which stays as it is.
  const __m512i lanes = _mm512_set_epi64(0, 0, int64_t(by128.low), int64_t(by128.high),
                                         int64_t(by256.low), int64_t(by256.high),
                                         int64_t(by384.low), int64_t(by384.high));
  const __m512i moved = _mm512_mask_mov_epi64(
      _mm512_xor_si512(_mm512_clmulepi64_epi128(a, lanes, 0x00),
                       _mm512_clmulepi64_epi128(a, lanes, 0x11)),
      0xC0, a);
  alignas(64) __m128i lane[4];
  _mm512_store_si512(lane, moved);
  __m128i s = _mm_ternarylogic_epi64(lane[0], lane[1], _mm_xor_si128(lane[2], lane[3]), 0x96);
  const __m128i by16 = _mm_set_epi64x(int64_t(by128.low), int64_t(by128.high));
  for (; n - at >= 16; at += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
    if (kCopy) _mm_storeu_si128(reinterpret_cast<__m128i*>(to + at), bytes);
    s = _mm_ternarylogic_epi64(_mm_clmulepi64_si128(s, by16, 0x00),
                               _mm_clmulepi64_si128(s, by16, 0x11), bytes, 0x96);
  }
  uint64_t c = _mm_crc32_u64(0, uint64_t(_mm_cvtsi128_si64(s)));
  c = _mm_crc32_u64(c, uint64_t(_mm_extract_epi64(s, 1)));
  if (kCopy) std::memcpy(to + at, p + at, n - at);
  return Crc32cScalar(p + at, n - at, uint32_t(c));
}

#define RECSTORE_FOLD __attribute__((target("pclmul,sse4.2")))

// The same folding with 16-byte registers, for processors without AVX-512:
// four accumulators over 64 bytes a step.
RECSTORE_FOLD inline __m128i FoldOnto(__m128i lane, __m128i constants, __m128i next) {
  return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(lane, constants, 0x00),
                                     _mm_clmulepi64_si128(lane, constants, 0x11)),
                       next);
}

template <bool kCopy>
RECSTORE_FOLD inline __m128i Take16(uint8_t* to, const uint8_t* p, size_t at) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
  if (kCopy) _mm_storeu_si128(reinterpret_cast<__m128i*>(to + at), bytes);
  return bytes;
}

template <bool kCopy>
RECSTORE_FOLD uint32_t Crc32cFolded(uint8_t* to, const uint8_t* p, size_t n, uint32_t crc) {
  if (n < 64) {
    if (kCopy) std::memcpy(to, p, n);
    return Crc32cScalar(p, n, crc);
  }
  static const FoldConstants by512 = FoldBy(512), by128 = FoldBy(128);
  const __m128i step = _mm_set_epi64x(int64_t(by512.low), int64_t(by512.high));
  const __m128i next = _mm_set_epi64x(int64_t(by128.low), int64_t(by128.high));
  __m128i a0 = _mm_xor_si128(Take16<kCopy>(to, p, 0), _mm_cvtsi32_si128(int(crc)));
  __m128i a1 = Take16<kCopy>(to, p, 16);
  __m128i a2 = Take16<kCopy>(to, p, 32);
  __m128i a3 = Take16<kCopy>(to, p, 48);
  size_t at = 64;
  for (; n - at >= 64; at += 64) {
    a0 = FoldOnto(a0, step, Take16<kCopy>(to, p, at));
    a1 = FoldOnto(a1, step, Take16<kCopy>(to, p, at + 16));
    a2 = FoldOnto(a2, step, Take16<kCopy>(to, p, at + 32));
    a3 = FoldOnto(a3, step, Take16<kCopy>(to, p, at + 48));
  }
  __m128i s = FoldOnto(FoldOnto(FoldOnto(a0, next, a1), next, a2), next, a3);
  for (; n - at >= 16; at += 16) s = FoldOnto(s, next, Take16<kCopy>(to, p, at));
  uint64_t c = _mm_crc32_u64(0, uint64_t(_mm_cvtsi128_si64(s)));
  c = _mm_crc32_u64(c, uint64_t(_mm_extract_epi64(s, 1)));
  if (kCopy) std::memcpy(to + at, p + at, n - at);
  return Crc32cScalar(p + at, n - at, uint32_t(c));
}

Crc32cRoutines BestRoutines() {
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
      __builtin_cpu_supports("vpclmulqdq") && __builtin_cpu_supports("pclmul") &&
      __builtin_cpu_supports("sse4.2"))
    return {[](const uint8_t* p, size_t n, uint32_t crc) {
              return Crc32cWide<false>(nullptr, p, n, crc);
            },
            Crc32cWide<true>};
  if (__builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.2"))
    return {[](const uint8_t* p, size_t n, uint32_t crc) {
              return Crc32cFolded<false>(nullptr, p, n, crc);
            },
            Crc32cFolded<true>};
  if (__builtin_cpu_supports("sse4.2")) return {Crc32cScalar, CopyThenSum<Crc32cScalar>};
  return {Crc32cSoftware, CopyThenSum<Crc32cSoftware>};
}

#else

Crc32cRoutines BestRoutines() { return {Crc32cSoftware, CopyThenSum<Crc32cSoftware>}; }

#endif

const Crc32cRoutines& Routines() {
  static const Crc32cRoutines routines = BestRoutines();
  return routines;
}

}  // namespace

uint32_t Crc32c(const void* data, size_t size, uint32_t crc) {
  return ~Routines().sum(static_cast<const uint8_t*>(data), size, ~crc);
}

uint32_t CopyWithCrc32c(void* to, const void* from, size_t size, uint32_t crc) {
  return ~Routines().copy(static_cast<uint8_t*>(to), static_cast<const uint8_t*>(from), size,
                          ~crc);
}

}  // namespace recstore
