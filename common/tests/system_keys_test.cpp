/*
 * Runs a table of key events through the keyboard filter and compares each verdict with the
 * expected one. The filter must swallow the combinations that would lead out of the program to the
 * desktop and pass ordinary keys.
 */
#include "common/system_keys.h"

#include <gtest/gtest.h>

namespace dvr {

namespace {

TEST(SystemKeysTest, KeyboardFilterSwallowsOnlyTheDesktopKeys) {
  struct Case {
    const char* name;
    // The two flags at the end of each event say whether Alt and Ctrl are held. They decide
    // between Tab alone, which passes, and Alt+Tab, which does not.
    KeyEvent event;
    KeyFilterResult result;
  };
  using enum KeyMessage;
  constexpr auto kPass = KeyFilterResult::kPass;
  constexpr auto kSwallow = KeyFilterResult::kSwallow;
  const Case cases[] = {
      {"Alt alone", {kSysKeyDown, kKeyAlt, true, false}, kPass},
      {"Ctrl+A", {kKeyDown, 'A', false, true}, kPass},
      {"F1", {kKeyDown, kKeyF1, false, false}, kPass},
      {"Tab", {kKeyDown, kKeyTab, false, false}, kPass},
      {"Escape", {kKeyDown, kKeyEscape, false, false}, kPass},
      {"Alt+Tab", {kSysKeyDown, kKeyTab, true, false}, kSwallow},
      {"Alt+Tab released", {kSysKeyUp, kKeyTab, true, false}, kSwallow},
      {"Alt+Esc", {kSysKeyDown, kKeyEscape, true, false}, kSwallow},
      {"Ctrl+Esc", {kKeyDown, kKeyEscape, false, true}, kSwallow},
      {"left Windows", {kKeyDown, kKeyLeftWindows, false, false}, kSwallow},
      {"right Windows", {kKeyUp, kKeyRightWindows, false, false}, kSwallow},
      {"menu key", {kKeyDown, kKeyApplication, false, false}, kSwallow},
      {"other message", {kOther, kKeyLeftWindows, false, false}, kPass},
  };
  for (const Case& c : cases) EXPECT_EQ(LowLevelKeyboardFilter(c.event), c.result) << c.name;
}

}  // namespace

}  // namespace dvr
