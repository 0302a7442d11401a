#pragma once
// The two menu choices the log viewer keeps for the user between runs, in
// the per-user application profile (HKEY_CURRENT_USER "Software\Local
// AppWizard-Generated Applications\Journal"): [MENU_ID] MNU_CHECK the rows
// command (32774 to 32785: 10 to 120 rows a page) and [MENU_POPUP]
// MNU_CHECK the hand-off target command (32801 the event player, 32802 the
// playback program).

namespace journal {

inline constexpr int kRowsCommandFirst = 32774;
inline constexpr int kRowsCommandLast = 32785;
inline constexpr int kTargetCommandEventPlayer = 32801;
inline constexpr int kTargetCommandReplay = 32802;

struct MenuChoices {
  int rowsCommand = kRowsCommandFirst;
  int targetCommand = kTargetCommandEventPlayer;
  int rows() const { return 10 * (rowsCommand - kRowsCommandFirst + 1); }
  int target() const { return targetCommand - kTargetCommandEventPlayer + 1; }
  bool operator==(const MenuChoices&) const = default;
};

// A missing or unknown value gives its default.
MenuChoices ReadMenuChoices();
bool WriteMenuChoices(const MenuChoices& choices);

}  // namespace journal
