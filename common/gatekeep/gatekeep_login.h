#pragma once
// The gatekeeper's login answers, apart from its dialog: 1 accepted (the
// USERINFO filled), 0 cancelled (by the dialog), 2 retry (unknown user or
// wrong password: the caller counts the attempts), -1 error (no account to
// check against). Typing faults (an empty or too long ID or password) leave
// the dialog open with a text and no answer yet.

#include <optional>
#include <string_view>

#include "common/config/login.h"
#include "common/config/user_store.h"
#include "common/gatekeep/user_info.h"

namespace dvr::gatekeep {

inline constexpr int kLoginAccepted = 1;
inline constexpr int kLoginCancelled = 0;
inline constexpr int kLoginRetry = 2;
inline constexpr int kLoginError = -1;

struct GatekeepStep {
  std::optional<int> result;  // none: the dialog stays open
  dvr::config::LoginText text = dvr::config::TEXT_NONE;
};

// Checks the typed ID and password; on acceptance fills *info.
GatekeepStep CheckGatekeepLogin(const dvr::config::UserStore& store, std::string_view id,
                                std::string_view password, USERINFO* info);

}  // namespace dvr::gatekeep
