/*
 * Prepares the login skin and runs the login dialog, reporting problems through callbacks the
 * caller supplies. Both steps return false when the program should not go on.
 */
#include "journal/journal_login.h"

#include "common/gatekeep/gatekeep_login.h"
#include "platform/facekit/facekit.h"

namespace journal {

namespace {
constexpr int kLoginItem = 1301;
}

bool LoadLoginSkin(const std::filesystem::path& skinFolder, const std::function<void(int)>& message) {
  // A result below 1 counts as a failure only when the load error also differs from its default
  // value.
  if (facekit::LoadSkin(skinFolder / "Configurator.ini") < 1 && facekit::LoadError() != facekit::LoadResult{})
    return false;
  if (!facekit::IsSkinReady()) return false;
  if (facekit::IsItemHandle(facekit::FindItemHandle(kLoginItem)) < 1) {
    message(kMessageNoLogin);
    return false;
  }
  return true;
}

bool RunLogin(const LoginSeams& seams, dvr::gatekeep::USERINFO& user) {
  for (int attempt = 1;; ++attempt) {
    // Cleared before each attempt, so nothing from a refused try carries over.
    user = {};
    switch (seams.dialog(&user)) {
      case dvr::gatekeep::kLoginAccepted: return true;
      case dvr::gatekeep::kLoginError: seams.message(kMessageLoginError); return false;
      case dvr::gatekeep::kLoginRetry:
        seams.message(kMessageLoginRetry);
        // The retry message has already been shown when the third refusal ends the loop.
        if (attempt >= kMaxLoginAttempts) return false;
        break;
      default: return false;
    }
  }
}

}  // namespace journal
