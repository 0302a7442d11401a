#include "platform/recstore/volume_format.h"

#include <cstring>

#if defined(__x86_64__)
#include <nmmintrin.h>
#endif

namespace recstore {
namespace {

uint32_t Crc32cSoftware(const uint8_t* p, size_t n, uint32_t crc) {
  static uint32_t table[256];
  static bool ready = [] {
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0x82F63B78u & (0u - (c & 1u)));
      table[i] = c;
    }
    return true;
  }();
  (void)ready;
  while (n--) crc = table[(crc ^ *p++) & 0xFF] ^ (crc >> 8);
  return crc;
}

#if defined(__x86_64__)
__attribute__((target("sse4.2"))) uint32_t Crc32cHardware(const uint8_t* p, size_t n,
                                                          uint32_t crc) {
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
#endif

}  // namespace

uint32_t Crc32c(const void* data, size_t size, uint32_t crc) {
  auto* p = static_cast<const uint8_t*>(data);
  crc = ~crc;
#if defined(__x86_64__)
  static const bool hardware = __builtin_cpu_supports("sse4.2");
  crc = hardware ? Crc32cHardware(p, size, crc) : Crc32cSoftware(p, size, crc);
#else
  crc = Crc32cSoftware(p, size, crc);
#endif
  return ~crc;
}

uint32_t RecordChecksum(const uint8_t* record) {
  RecordHead head;
  std::memcpy(&head, record, sizeof head);
  uint32_t end = head.kind == uint8_t(RecordKind::MinuteTable) ? kTableCheckedTo : head.length;
  return Crc32c(record + kCheckedFrom, end - kCheckedFrom);
}

bool RecordLooksWhole(const uint8_t* record, uint32_t available, bool verify) {
  if (available < sizeof(RecordHead)) return false;
  RecordHead head;
  std::memcpy(&head, record, sizeof head);
  if (head.magic != kRecordMagic || head.length % kRecordAlign != 0 || head.length > available)
    return false;
  if (head.kind == uint8_t(RecordKind::MinuteTable)) {
    if (head.length != sizeof(MinuteTable)) return false;
  } else if (head.kind == uint8_t(RecordKind::Frame)) {
    if (head.length < kFrameFixedBytes) return false;
  } else {
    return false;
  }
  return !verify || RecordChecksum(record) == head.checksum;
}

}  // namespace recstore
