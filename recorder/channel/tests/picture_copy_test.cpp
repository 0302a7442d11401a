#include "recorder/channel/picture_copy.h"

#include <gtest/gtest.h>

#include <numeric>

namespace channel {
namespace {

// Every byte, whatever the length and however the source lies against the
// 16-byte blocks the copy streams; what the target held before is gone.
TEST(PictureCopy, CopiesEveryByte) {
  std::vector<uint8_t> source(176 * 120 * 2 + 100);
  std::iota(source.begin(), source.end(), uint8_t{1});
  std::vector<uint8_t> target(5000, 0xee);
  for (const size_t length : {size_t{0}, size_t{1}, size_t{15}, size_t{16}, size_t{17}, size_t{63},
                              size_t{64}, size_t{65}, size_t{130}, size_t{176 * 120 * 2}})
    for (size_t offset = 0; offset < 4; ++offset) {
      CopyForAnotherThread(target, source.data() + offset, length);
      ASSERT_EQ(target.size(), length);
      EXPECT_TRUE(std::equal(target.begin(), target.end(), source.begin() + offset))
          << length << " bytes from " << offset;
    }
}

}  // namespace
}  // namespace channel
