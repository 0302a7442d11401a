#pragma once
// The log viewer's start in log mode: the skin description of the login,
// then the gatekeeper's login, tried again on "retry" up to three times.

#include <filesystem>
#include <functional>
#include <string>

#include "common/gatekeep/user_info.h"

namespace journal {

struct LoginSeams {
  // The gatekeeper's dialog: 1 accepted, 0 cancelled, 2 retry, -1 error.
  std::function<int(dvr::gatekeep::USERINFO*)> dialog;
  // A message box with skin message `number`.
  std::function<void(int number)> message;
};

inline constexpr int kMessageLoginError = 577;
inline constexpr int kMessageLoginRetry = 578;
inline constexpr int kMessageNoLogin = 588;
inline constexpr int kMaxLoginAttempts = 3;

// True with `user` filled when the login was accepted.
bool RunLogin(const LoginSeams& seams, dvr::gatekeep::USERINFO& user);

// The skin description "skin/Configurator.ini" loaded and its login item
// present (else message 588); false ends the program.
bool LoadLoginSkin(const std::filesystem::path& skinFolder, const std::function<void(int)>& message);

}  // namespace journal
