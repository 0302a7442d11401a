// The size estimate's message: numbers put into the skin's texts by hand.
#include "archiver/app/size_estimate.h"

#include <gtest/gtest.h>

namespace archiver {
namespace {

// The number needs more than 32 bits, so a conversion that cut it down to the width of %d would
// show.
TEST(SizeEstimate, ANumberGoesIntoTheFirstIntegerConversionOnly) {
  // "%%" becomes one percent sign and does not use up the number. "%s", "%n" and an unfinished
  // "%l" stay as they are.
  const std::pair<const char*, const char*> cases[] = {
      {"Size: %lld MB", "Size: 5000000000 MB"},
      {"Size: %I64d MB", "Size: 5000000000 MB"},
      {"%d folders", "5000000000 folders"},
      {"%u", "5000000000"},
      {"100%% of %d", "100% of 5000000000"},
      {"%s and %n stay, %d, then %d", "%s and %n stay, 5000000000, then %d"},
      {"no number", "no number"},
      {"ends in %", "ends in %"},
      {"%l", "%l"},
  };
  for (const auto& [text, formatted] : cases) EXPECT_EQ(FormatSkinNumber(text, 5'000'000'000), formatted) << text;
}

TEST(SizeEstimate, TheMessageWithAndWithoutALimit) {
  const EstimateTexts texts{"Size:", "Total %lld MB", "Folders %d", "Limit %d MB"};
  // The folder count is the total divided by the limit, plus one: 193 / 100 gives 2, and an exact
  // 200 / 100 gives 3. A limit of 0 counts as 1, so 7 MB gives 8 folders. A total of 0 gives no
  // message.
  struct Case {
    uint64_t total;
    bool limitOption;
    uint64_t limit;
    const char* message;
  } cases[] = {
      {0, false, 640, ""},
      {0, true, 640, ""},
      {193, false, 640, "Size: 193 MB"},
      {193, true, 100, "Total 193 MB \r\n\r\nFolders 2 \r\n\r\nLimit 100 MB"},
      {99, true, 100, "Total 99 MB \r\n\r\nFolders 1 \r\n\r\nLimit 100 MB"},
      {200, true, 100, "Total 200 MB \r\n\r\nFolders 3 \r\n\r\nLimit 100 MB"},
      {7, true, 0, "Total 7 MB \r\n\r\nFolders 8 \r\n\r\nLimit 1 MB"},
      {6'144, false, 0, "Size: 6144 MB"},
  };
  for (const Case& c : cases) EXPECT_EQ(SizeEstimateMessage(texts, c.total, c.limitOption, c.limit), c.message);
}

}  // namespace
}  // namespace archiver
