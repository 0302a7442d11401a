#include "platform/recstore/crc32c.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace recstore {
namespace {

// The definition, one bit at a time.
uint32_t BitByBit(const uint8_t* p, size_t n, uint32_t crc) {
  crc = ~crc;
  while (n--) {
    crc ^= *p++;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0x82F63B78u & (0u - (crc & 1u)));
  }
  return ~crc;
}

}  // namespace

TEST(Crc32c, KnownValues) {
  EXPECT_EQ(Crc32c("123456789", 9), 0xE3069283u);
  EXPECT_EQ(Crc32c("", 0), 0u);
  const std::vector<uint8_t> zeros(32, 0), ones(32, 0xFF);
  EXPECT_EQ(Crc32c(zeros.data(), zeros.size()), 0x8A9136AAu);
  EXPECT_EQ(Crc32c(ones.data(), ones.size()), 0x62A8AB43u);
}

// Every length across the steps of the widest path (16, 64 and 256 bytes),
// at unaligned starts and continued from a checksum, as a record's is.
TEST(Crc32c, MatchesTheDefinitionAtEveryLengthAndAlignment) {
  std::mt19937 random(7);
  std::vector<uint8_t> bytes(70'000);
  for (auto& b : bytes) b = uint8_t(random());
  for (size_t n = 0; n <= 1100; ++n)
    for (size_t start : {0, 1, 3, 8}) {
      const uint32_t from = n % 3 == 0 ? 0 : uint32_t(random());
      ASSERT_EQ(Crc32c(bytes.data() + start, n, from), BitByBit(bytes.data() + start, n, from))
          << n << " bytes from " << start;
    }
  for (size_t n : {4'000u, 4'096u, 20'000u, 65'537u}) {
    EXPECT_EQ(Crc32c(bytes.data() + 5, n), BitByBit(bytes.data() + 5, n, 0)) << n;
    // Split anywhere, the two parts give the checksum of the whole.
    const size_t cut = n / 3 + 1;
    EXPECT_EQ(Crc32c(bytes.data() + cut, n - cut, Crc32c(bytes.data(), cut)),
              Crc32c(bytes.data(), n));
  }
}

}  // namespace recstore
