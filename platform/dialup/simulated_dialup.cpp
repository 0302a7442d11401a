/*
 * Stands in for a real device by writing one log line for each operation, if a log was given, and
 * returning the configured answer from Dial. HangUp succeeds whatever that answer is.
 */
#include "platform/dialup/simulated_dialup.h"

namespace dialup {

void CSimulatedDialUp::Prepare() {
  if (log_) log_("prepare");
}

bool CSimulatedDialUp::Dial(const std::string& entry, const std::string& number,
                            const std::string& user, const std::string& password) {
  if (log_)
    log_("dial \"" + entry + "\" number=" + number + " user=" + user +
         (password.empty() ? " without a password" : " with a password") +
         (answer_ ? ": connected" : ": no connection"));
  return answer_;
}

bool CSimulatedDialUp::HangUp() {
  if (log_) log_("hang up");
  return true;
}

}  // namespace dialup
