/*
 * Checks how one list of overlay texts serves two readers: TakeText joins what is on show, while
 * TakeNextItem hands each item out once and leaves it on show. Further tests cover the bounds on
 * the list, its emptying by flag or by dwell time, and the burning of text into a picture. The
 * fixture's manager reads a fake clock, so a test moves time by setting the tick. SetUpManager
 * only changes settings, so tests that run several cases on the one manager call Clear between
 * them.
 */
#include "recorder/channel/overlay_text_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "common/shell/tests/qt_test_app.h"
#include "recorder/channel/tests/channel_fakes.h"

namespace channel {
namespace {

using channel::testing::FakeClock;

class OverlayTextTest : public ::testing::Test {
 protected:
  void SetUpManager(uint32_t lines, uint32_t dwellMs, uint32_t overlayMode = 0) {
    recstore::LOGFONTA font{};
    font.lfHeight = -14;
    manager_.Setup("", font, 0x0000FF, 4, 4, lines, dwellMs, overlayMode);
  }
  // Hands out every waiting item.
  std::vector<std::string> TakeAll() {
    std::vector<std::string> taken;
    std::string text, data;
    uint32_t device = 0;
    while (manager_.TakeNextItem(&text, &data, &device)) taken.push_back(text);
    return taken;
  }
  // Declared before the manager, which is given its address: the clock is built first and
  // destroyed last.
  FakeClock clock_;
  COverlayTextManager manager_{&clock_};
};

TEST_F(OverlayTextTest, JoinsTextsByTextMode) {
  struct Case {
    uint32_t mode;
    std::vector<std::string> texts;
    std::string joined;
  };
  const Case cases[] = {
      {0, {"A", "B"}, "A\nB"},
      {1, {"A", "B"}, "AB"},
      {0, {"A\n", "B"}, "A\nB"},  // no second line feed after one that ends a text
      {0, {"", "B"}, "B"},        // an item with data only adds no text
  };
  for (const auto& c : cases) {
    manager_.Clear();
    // An empty text travels with data, so the last case adds an item with something to hand out
    // but nothing to show.
    for (const auto& t : c.texts) manager_.AddText(c.mode, t, t.empty() ? "DATA" : "", 0, 0);
    EXPECT_EQ(manager_.TakeText(), c.joined) << c.mode << " " << c.texts[0];
  }
  manager_.Clear();
  EXPECT_EQ(manager_.TakeText(), "");
}

TEST_F(OverlayTextTest, HandsOutItemsOnceOldestFirstWithTheirDevice) {
  SetUpManager(0, 0);
  manager_.AddText(0, "ONE", "", 0, 0, 5);
  manager_.AddText(0, "TWO", "", 0, 0, 5);
  manager_.AddText(0, "THREE", "", 0, 0, 7);
  std::string text, data;
  uint32_t device = 0;
  ASSERT_TRUE(manager_.TakeNextItem(&text, &data, &device));
  EXPECT_EQ(text, "ONE");
  EXPECT_EQ(device, 5u);
  EXPECT_EQ(TakeAll(), (std::vector<std::string>{"TWO", "THREE"}));
  // text still holds ONE here, as TakeAll fills variables of its own; the empty string below shows
  // that a take that fails clears its output.
  EXPECT_FALSE(manager_.TakeNextItem(&text, &data, &device));
  EXPECT_EQ(text, "");
  manager_.AddText(0, "FOUR", "", 0, 0);
  EXPECT_EQ(TakeAll(), (std::vector<std::string>{"FOUR"}));
  EXPECT_EQ(manager_.TakeText(), "ONE\nTWO\nTHREE\nFOUR");  // taken items still show
}

TEST_F(OverlayTextTest, TheLineLimitTrimsTheOldest) {
  SetUpManager(3, 0);
  for (const char* t : {"A", "B", "C"}) manager_.AddText(0, t, "", 0, 0);
  // The limit of 3 counts items on show, taken or not: with A, B and C all taken, adding D still
  // drops A.
  TakeAll();
  manager_.AddText(0, "D", "", 0, 0);
  EXPECT_EQ(manager_.ItemCount(), 3u);
  EXPECT_EQ(manager_.TakeText(), "B\nC\nD");
}

TEST_F(OverlayTextTest, UntakenItemsAreCappedToo) {
  // Nothing records, so nothing is ever taken: the queue stays bounded.
  struct Case {
    uint32_t lines;
    std::string text, data;
    size_t most;
  };
  // Without a line limit, texts are held to kStartLinesFit as long as no picture has been drawn;
  // items with data only take up no line and run up to kMaxItems.
  const Case cases[] = {
      {3, "ITEM", "", 3},
      {0, "ITEM", "", size_t(COverlayTextManager::kStartLinesFit)},
      {0, "", "DATA ONLY", size_t(COverlayTextManager::kMaxItems)},
  };
  for (const auto& c : cases) {
    manager_.Clear();
    SetUpManager(c.lines, 0);
    for (int i = 0; i < 10'000; ++i) manager_.AddText(0, c.text, c.data, 0, 0);
    EXPECT_EQ(manager_.ItemCount(), c.most) << c.lines << " " << c.text;
  }
}

TEST_F(OverlayTextTest, ReplaceFlagStartsTheNextTextAfresh) {
  SetUpManager(0, 0);
  // The 1 acts on the text that follows: NEW replaces OLD. NEW itself carries 0, so MORE is joined
  // to it.
  manager_.AddText(0, "OLD", "", 1, 0);
  manager_.AddText(0, "NEW", "", 0, 0);
  manager_.AddText(0, "MORE", "", 0, 0);
  EXPECT_EQ(manager_.TakeText(), "NEW\nMORE");
}

TEST_F(OverlayTextTest, DwellTimeClearsAtTheFirstCheckAfterIt) {
  SetUpManager(0, 5000);
  clock_.tick = 1000;
  manager_.AddText(0, "TOTAL 12.50", "", 0, 0);
  // Added at 1000 with a dwell of 5000: at 6000 exactly 5000 ms have passed and the text stays, at
  // 6001 it goes.
  clock_.tick = 6000;
  EXPECT_FALSE(manager_.Expire());
  clock_.tick = 6001;
  EXPECT_TRUE(manager_.Expire());
  EXPECT_EQ(manager_.TakeText(), "");
  EXPECT_FALSE(manager_.Expire());
  SetUpManager(0, 0);  // no dwell: never expires
  manager_.AddText(0, "STAYS", "", 0, 0);
  clock_.tick += 1'000'000;
  EXPECT_FALSE(manager_.Expire());
}

TEST_F(OverlayTextTest, BurnsOnlyInOverlayModeOne) {
  shell::testing::App();
  for (uint32_t mode : {0u, 1u}) {
    SetUpManager(0, 0, mode);
    manager_.Clear();
    manager_.AddText(0, "TOTAL 12.50", "", 0, 0);
    std::vector<uint8_t> picture(352 * 240 * 3, 0x40);
    manager_.DrawIntoPicture(352, 240, 0, static_cast<uint32_t>(picture.size()), picture.data(),
                             0, 0, 0, 0);
    const bool changed = std::any_of(picture.begin(), picture.end(), [](uint8_t b) { return b != 0x40; });
    EXPECT_EQ(changed, mode == 1) << mode;
  }
  // 4 is the position given to Setup and 352 the width of the picture just drawn. Drawing also
  // measures how many lines fit, which brings the count below its starting value.
  EXPECT_FLOAT_EQ(manager_.XFraction(), 4.0f / 352);
  EXPECT_GT(manager_.LinesFit(), 3);
  EXPECT_LT(manager_.LinesFit(), COverlayTextManager::kStartLinesFit);
}

}  // namespace
}  // namespace channel
