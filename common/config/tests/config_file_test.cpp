// The list scanner and the fixed-field copy every loader relies on.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/config/config_file.h"

using namespace dvr::config;

TEST(ScanIntList, Table) {
  struct Case {
    const char* text;
    int count;
    std::vector<int32_t> slots;  // four slots, 7 before scanning
  } cases[] = {
      {"1,2", 2, {1, 2, 7, 7}},
      {"1, 2 ,3", 3, {1, 2, 3, 7}},
      {" -4,+5", 2, {-4, 5, 7, 7}},
      {"1,x,3", 1, {1, 7, 7, 7}},  // stops at the first malformed item
      {"1 2", 1, {1, 7, 7, 7}},
      {"", 0, {7, 7, 7, 7}},
      {"1,2,3,4,5", 4, {1, 2, 3, 4}},  // never beyond the slots
      {"99999999999,-99999999999", 2, {2147483647, -2147483647 - 1, 7, 7}},
      {"3,", 1, {3, 7, 7, 7}},
  };
  for (const Case& c : cases) {
    std::vector<int32_t> slots(4, 7);
    EXPECT_EQ(ScanIntList(c.text, slots), c.count) << c.text;
    EXPECT_EQ(slots, c.slots) << c.text;
  }
}

TEST(CopyField, CutsAndClears) {
  char field[5];
  std::memset(field, 'x', sizeof field);
  CopyField(field, "ab");
  EXPECT_EQ(std::string(field, 5), std::string("ab\0\0\0", 5));
  CopyField(field, "abcdefgh");
  EXPECT_STREQ(field, "abcd");
}
