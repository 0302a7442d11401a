// The main window's pure rules: date order, skin-text filling, start causes,
// disk gauge and state, and the controls of each display mode.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/win/system_language.h"
#include "recorder/date_mode.h"
#include "recorder/ui/disk_gauge.h"
#include "recorder/ui/panel_layout.h"
#include "recorder/skin_text.h"
#include "recorder/start_cause.h"

namespace recorder {
namespace {

// Day 7 and month 3 differ, so a swapped order shows in the text. Each locale name goes through
// its language id to a date mode, and that mode alone orders the date; de_DE and C are expected
// month first, like en_US.
TEST(RecorderDateMode, OrderFollowsTheSystemLanguage) {
  struct Case {
    const char* locale;
    const char* date;
  } cases[] = {
      {"en_AU.UTF-8", "07-03-2024"}, {"en_US.UTF-8", "03-07-2024"},
      {"ko_KR.UTF-8", "2024-03-07"}, {"zh_TW", "2024-03-07"},
      {"de_DE", "03-07-2024"},       {"C", "03-07-2024"},
  };
  for (const Case& c : cases) {
    const int mode = DateModeOfLanguage(win::LanguageIdOfLocale(c.locale));
    EXPECT_EQ(FormatDate(mode, 2024, 3, 7), c.date) << c.locale;
  }
  EXPECT_EQ(FormatTime(9, 5, 3), "09:05:03");
}

// Values are used up from left to right, and each must suit its conversion. At the first %s given
// a number, filling stops: the later %d stays as written too, although 3000 would have suited it.
TEST(RecorderFillText, ReplacesConversionsWithoutReadingPastTheValues) {
  EXPECT_EQ(FillText("%d days saved", {12}), "12 days saved");
  EXPECT_EQ(FillText("Disk %d of %d - %c: volume %d/%d", {1, 10, 'D', 3, 20}),
                     "Disk 1 of 10 - D: volume 3/20");
  EXPECT_EQ(FillText("%02d:%02d", {7, 5}), "07:05");
  // The doubled percent sign uses up no value, so 3 is still there for %d.
  EXPECT_EQ(FillText("100%% at %d", {3}), "100% at 3");
  // A skin text with conversions its caller does not give stays as written.
  EXPECT_EQ(FillText("port %s %n %d", {3000}), "port %s %n %d");
  // The first %d takes 3000; the second finds no value left and stays as written.
  EXPECT_EQ(FillText("port %d and %d", {3000}), "port 3000 and %d");
  EXPECT_EQ(FillText("%s logged in", {"admin"}), "admin logged in");
}

// Causes 1 to 7 map to texts 48 to 54 in order. The unlisted causes 9 and -1 share text 55 and,
// like cause 7, are not logged.
TEST(RecorderStartCause, EachCauseHasItsTextAndLogRule) {
  struct Case {
    int cause, text;
    bool logged;
  } cases[] = {{1, 48, true},  {2, 49, true},  {3, 50, true},  {4, 51, true}, {5, 52, true},
               {6, 53, true},  {7, 54, false}, {9, 55, false}, {-1, 55, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(ReportOfCause(c.cause).skinText, c.text) << c.cause;
    EXPECT_EQ(ReportOfCause(c.cause).logged, c.logged) << c.cause;
  }
}

// The first volume already gives level 1, and the last of 20 stops at 9. Level 0 is what a disk
// set with no volumes gives.
TEST(RecorderDiskGauge, LevelIsLimitedAndNeverDividesByZero) {
  EXPECT_EQ(DiskGaugeLevel({.volumes = 20, .current = 0}), 1);
  EXPECT_EQ(DiskGaugeLevel({.volumes = 20, .current = 19}), 9);
  EXPECT_EQ(DiskGaugeLevel({.volumes = 10, .current = 4}), 5);
  EXPECT_EQ(DiskGaugeLevel({.volumes = 0, .current = 0}), 0);
  // The volume number counts from 0 but is shown from 1, so 2 of 20 reads 3/20.
  EXPECT_EQ(VolumeLabelText({.drive = 'D', .volumeNo = 2, .volumeCount = 20}), "D: 3/20");
}

TEST(RecorderDiskGauge, StateTable) {
  struct Case {
    VolumeNotice notice;
    // In the rows, the settings are: warnings on, percent, judge by volume number (1) or by index
    // (0), keep saving. With percent 0 the warning comes only at the last index or volume. Numbers
    // count from 0: volume number 8 of 10 is the ninth, 90 %, and gives 8, while number 7 is 80 %
    // and gives 0 even though the index is already 9.
    DiskWarningSettings settings;
    // A due date gives 16 even with the warnings switched off, as the row with true shows.
    bool dateDue;
    int state;
  } cases[] = {
      {{10, 9, 'D', 8, 10}, {1, 90, 1, 0}, false, 8},   // 90 % by volume number
      {{10, 9, 'D', 7, 10}, {1, 90, 1, 0}, false, 0},
      {{10, 8, 'D', 0, 10}, {1, 90, 0, 0}, false, 4},   // 90 % by index
      {{10, 9, 'D', 0, 10}, {1, 0, 0, 0}, false, 1},    // last index
      {{10, 3, 'D', 9, 10}, {1, 0, 1, 0}, false, 2},    // last volume
      {{10, 9, 'D', 9, 10}, {0, 90, 1, 0}, false, 0},   // warnings off
      {{10, 0, 'D', 0, 10}, {0, 0, 0, 1}, true, 16 | kDiskStateKeepSaving},
      {{10, 9, 'D', 8, 10}, {1, 90, 1, 1}, false, 8 | kDiskStateKeepSaving},
      {{0, 0, 'D', 0, 0}, {1, 90, 0, 0}, false, 0},     // no volumes: no state
      {{0, 0, 'D', 0, 0}, {1, 90, 1, 0}, false, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DiskState(c.notice, c.settings, c.dateDue), c.state)
        << c.notice.current << "/" << c.notice.volumes << " vol " << c.notice.volumeNo;
  }
}

// The second argument tells whether the alert is already on screen; the function is given it on
// each call, so the caller has to keep it.
TEST(RecorderDiskGauge, AlertShowsOnceUntilTheStateReturnsToZero) {
  DiskAlertStep first = NextDiskAlert(8, false);
  EXPECT_EQ(first.action, DiskAlertStep::kShow);
  EXPECT_EQ(first.skinText, 30);
  EXPECT_TRUE(first.haltSaving);
  EXPECT_EQ(NextDiskAlert(8, true).action, DiskAlertStep::kNone);
  EXPECT_EQ(NextDiskAlert(0, true).action, DiskAlertStep::kHide);
  EXPECT_EQ(NextDiskAlert(0, false).action, DiskAlertStep::kNone);
  // The keep-saving flag travels inside the state: with it the alert still shows, but saving is
  // not halted, unlike the plain 8 above.
  DiskAlertStep date = NextDiskAlert(16 | kDiskStateKeepSaving, false);
  EXPECT_EQ(date.skinText, 34);
  EXPECT_EQ(date.kind, 1);
  EXPECT_FALSE(date.haltSaving);
}

// Keeps the order in which the controls come, so the comparisons below check the order of the
// split buttons as well as their presence.
std::vector<int> ShownSplits(int mode, int channels) {
  std::vector<int> splits;
  for (const PanelControl& c : PanelControls(mode, {.channels = channels})) {
    if (c.role == PanelRole::kSplit) splits.push_back(c.index);
  }
  return splits;
}

bool Shows(const std::vector<PanelControl>& controls, int element) {
  return std::any_of(controls.begin(), controls.end(),
                     [&](const PanelControl& c) { return c.element == element; });
}

// A split may have more cells than there are channels: 8 channels still get the split of 9. The
// 32-channel case uses mode 1, so the reduced panel is covered too.
TEST(RecorderPanelLayout, SplitButtonsFollowTheChannelCount) {
  EXPECT_EQ(ShownSplits(0, 4), (std::vector<int>{1, 4}));
  EXPECT_EQ(ShownSplits(0, 8), (std::vector<int>{1, 4, 6, 9}));
  EXPECT_EQ(ShownSplits(0, 16), (std::vector<int>{1, 4, 6, 9, 10, 16}));
  EXPECT_EQ(ShownSplits(1, 32), (std::vector<int>{1, 4, 6, 9, 10, 16, 33}));
}

TEST(RecorderPanelLayout, ModesShowTheirOwnElements) {
  // Bit n of the mask stands for camera n + 1. Clearing bit 3 gives 0xFFF7, which hides camera 4
  // alone.
  PanelFacts facts{.channels = 16, .speakOut = false, .visibleCameras = 0xFFFF & ~(1u << 3)};
  const auto full = PanelControls(0, facts);
  EXPECT_TRUE(Shows(full, 105));   // clock
  EXPECT_TRUE(Shows(full, 23));    // Exit
  EXPECT_TRUE(Shows(full, 26));    // camera 1
  EXPECT_FALSE(Shows(full, 29));   // camera 4: not the user's
  EXPECT_FALSE(Shows(full, 178));  // camera 17: beyond the channels
  EXPECT_FALSE(Shows(full, 339));  // speak buttons only with SPEAKOUT
  const auto reduced = PanelControls(1, facts);
  EXPECT_TRUE(Shows(reduced, 116));   // clock, second look
  EXPECT_TRUE(Shows(reduced, 226));   // camera 1, second look
  EXPECT_FALSE(Shows(reduced, 23));   // no Exit
  EXPECT_FALSE(Shows(reduced, 58));   // no title
  EXPECT_FALSE(Shows(reduced, 111));  // no relay buttons
  EXPECT_TRUE(PanelControls(2, facts).empty());
  // Only this fact changes, so element 339 appearing now is due to it alone.
  facts.speakOut = true;
  EXPECT_TRUE(Shows(PanelControls(0, facts), 339));
}

}  // namespace
}  // namespace recorder
