#pragma once
// Support for the recorder's system-key block: the operating system
// test, the task-manager policy and the decision which keys to keep from the
// desktop while the recorder runs as a locked station.

#include <cstdint>

namespace dvr {

// The Windows 2000 test guards the keyboard block; every Linux system here
// offers what it needs, so this is always true.
bool IsWin2000OrLater();

// Windows disables its task manager through a user policy. There is no task
// manager to disable on a Linux desktop: this does nothing and gives true.
// The kiosk session itself (no other desktop, no terminal) is the station's
// setup, not the recorder's.
bool SetTaskManagerPolicy(std::uint32_t value);

// Key codes of the filter: letters and digits are their upper-case ASCII
// values, the rest are named here (the values follow the Windows virtual-key
// numbers so that logs compare easily).
inline constexpr std::uint32_t kKeyTab = 0x09;
inline constexpr std::uint32_t kKeyControl = 0x11;
inline constexpr std::uint32_t kKeyAlt = 0x12;
inline constexpr std::uint32_t kKeyEscape = 0x1B;
inline constexpr std::uint32_t kKeyLeftWindows = 0x5B;
inline constexpr std::uint32_t kKeyRightWindows = 0x5C;
inline constexpr std::uint32_t kKeyApplication = 0x5D;  // the menu key
inline constexpr std::uint32_t kKeyF1 = 0x70;

enum class KeyMessage { kKeyDown, kKeyUp, kSysKeyDown, kSysKeyUp, kOther };

struct KeyEvent {
  KeyMessage message = KeyMessage::kKeyDown;
  std::uint32_t key = 0;
  bool altDown = false;
  bool controlDown = false;
};

enum class KeyFilterResult { kPass, kSwallow };

// Swallows, on key down and up (plain or system), Alt+Tab, Alt+Esc, Ctrl+Esc,
// both Windows keys and the menu key; passes every other key and message.
KeyFilterResult LowLevelKeyboardFilter(const KeyEvent& event);

}  // namespace dvr
