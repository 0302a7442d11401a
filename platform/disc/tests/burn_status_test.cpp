// What the status line and the bar show for each status code.
#include "platform/disc/burn_status.h"

#include <gtest/gtest.h>

namespace disc {
namespace {

struct Shown {
  int position;
  std::string text;
};

// Applies the steps to a bar at 33 showing "before".
Shown Apply(int code, int n, int total) {
  Shown shown{33, "before"};
  for (const StatusStep& step : ShowStatus(code, n, total)) {
    if (step.position) shown.position = *step.position;
    if (step.text) shown.text = *step.text;
  }
  return shown;
}

TEST(ShowStatus, EveryCode) {
  const struct {
    int code, n, total;
    int position;
    const char* text;
  } cases[] = {
      {0, 5, 9, 33, "checking ..."},
      {1, 50, 100, 65, "Data Burn is processing ..."},
      {1, 100, 100, 90, "Data Burn is processing ..."},
      {2, 1, 2, 15, "Data is Adding..."},
      {3, 1, 1, 95, "the burning  is finishing ..."},
      {4, 1, 1, 33, "before"},
      {5, 1, 1, 100, "burning is completed"},
      {5, 0, 1, 95, "burning is completed"},
      {6, 1, 1, 33, "before"},
      {7, 3, 1, 50, "Burning is start..."},
      {8, 1, 3, 13, "Data is Adding..."},
      {9, 1, 1, 100, "burning is failed"},
      {10, 1, 1, 33, "before"},
      {-1, 1, 1, 33, "before"},
      // A total of 0 counts as 1.
      {2, 3, 0, 40, "Data is Adding..."},
      // Positions outside the bar show as its nearer end.
      {1, 1000, 10, 100, "Data Burn is processing ..."},
      {2, -50, 1, 0, "Data is Adding..."},
      // Signed arithmetic, the product first, truncated toward zero.
      {1, -1, 3, 24, "Data Burn is processing ..."},
      {1, 1, 3, 56, "Data Burn is processing ..."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.code << " " << c.n << "/" << c.total);
    const Shown shown = Apply(c.code, c.n, c.total);
    EXPECT_EQ(shown.position, c.position);
    EXPECT_EQ(shown.text, c.text);
  }
}

TEST(ShowStatus, PreparingShowsItsTextThenAdding) {
  // Three entries: 0 then 10, 3 then 13, 6 then 16.
  for (int i = 0; i < 3; ++i) {
    const std::vector<StatusStep> steps = ShowStatus(kStatusPreparing, i, 3);
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(*steps[0].position, i * 3);
    EXPECT_EQ(*steps[0].text, "Data is preparing...");
    EXPECT_EQ(*steps[1].position, i * 3 + 10);
    EXPECT_EQ(*steps[1].text, "Data is Adding...");
  }
}

}  // namespace
}  // namespace disc
