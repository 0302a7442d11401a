#include "platform/recstore/crc32c.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// The copy holds the same bytes and gives the same checksum, around the
// steps of the widest path, whatever the alignment of either side.
TEST(Crc32c, ACopyChecksumsWhatItCopies) {
  std::mt19937 random(11);
  std::vector<uint8_t> from(30'000), to(30'100);
  for (auto& b : from) b = uint8_t(random());
  for (size_t n : {0u, 1u, 15u, 16u, 63u, 64u, 255u, 256u, 257u, 511u, 1000u, 4'001u, 20'000u})
    for (size_t shift : {0, 3, 64}) {
      std::fill(to.begin(), to.end(), uint8_t(0xA5));
      const uint32_t from32 = uint32_t(random());
      ASSERT_EQ(CopyWithCrc32c(to.data() + shift, from.data() + 1, n, from32),
                BitByBit(from.data() + 1, n, from32))
          << n << " bytes to " << shift;
      EXPECT_TRUE(std::equal(from.begin() + 1, from.begin() + 1 + long(n), to.begin() + long(shift)));
      EXPECT_EQ(to[shift + n], 0xA5) << "nothing written behind the copy";
      if (shift) {
        EXPECT_EQ(to[shift - 1], 0xA5) << "nothing written before it";
      }
    }
}

}  // namespace recstore
