/*
 * Decides from the key and the modifier flags in the event alone, with no state kept between
 * events.
 */
#include "common/system_keys.h"

namespace dvr {

bool IsWin2000OrLater() { return true; }

bool SetTaskManagerPolicy(std::uint32_t /*value*/) { return true; }

KeyFilterResult LowLevelKeyboardFilter(const KeyEvent& event) {
  if (event.message == KeyMessage::kOther) return KeyFilterResult::kPass;
  // Tab and Escape are swallowed only with a modifier, the other three keys with or without one.
  const bool swallow = (event.key == kKeyTab && event.altDown) ||
                       (event.key == kKeyEscape && (event.altDown || event.controlDown)) ||
                       event.key == kKeyLeftWindows || event.key == kKeyRightWindows ||
                       event.key == kKeyApplication;
  return swallow ? KeyFilterResult::kSwallow : KeyFilterResult::kPass;
}

}  // namespace dvr
