#pragma once
// The login rules of the recorder's login dialog, apart from the dialog:
// the typed user ID and password are checked against the user store.

#include <string>
#include <string_view>

#include "common/config/user_store.h"

namespace dvr::config {

// Skin texts the dialog shows for each outcome.
enum LoginText : int {
  TEXT_NONE = 0,
  TEXT_EMPTY_ID = 17,
  TEXT_EMPTY_PASSWORD = 18,
  TEXT_ID_TOO_LONG = 19,
  TEXT_PASSWORD_TOO_LONG = 20,
  TEXT_WRONG_PASSWORD = 21,
  TEXT_NO_SUCH_USER = 27,
};

inline constexpr size_t kMaxLoginLength = 10;

struct LoginOutcome {
  // 1: logged in; 2: no login (the dialog ends); 0: the dialog stays open.
  int result = 0;
  LoginText text = TEXT_NONE;  // the message to show, TEXT_NONE for none
  std::string record;          // the whole record of the user logged in
};

// The ID is compared exactly, the password in clear (either stored form)
// without regard to letter case. When several records carry the ID, the last of
// them decides (the writers of this suite refuse duplicate names).
LoginOutcome CheckLogin(const UserStore& store, std::string_view id, std::string_view password);

}  // namespace dvr::config
