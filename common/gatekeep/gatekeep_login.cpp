/*
 * Turns the user store's login outcome into the gatekeeper's answer, filling the caller's record
 * on acceptance alone.
 */
#include "common/gatekeep/gatekeep_login.h"

namespace dvr::gatekeep {

GatekeepStep CheckGatekeepLogin(const dvr::config::UserStore& store, std::string_view id,
                                std::string_view password, USERINFO* info) {
  // Tested first, so an empty store is an error even when nothing was typed.
  if (store.TotalUser() < 1) return {kLoginError, dvr::config::TEXT_NONE};
  const dvr::config::LoginOutcome outcome = dvr::config::CheckLogin(store, id, password);
  // Zero is a typing fault: a text but no verdict.
  if (outcome.result == 0) return {std::nullopt, outcome.text};
  if (outcome.result != 1) return {kLoginRetry, outcome.text};
  if (info) *info = UserInfoFromRecord(outcome.record);
  return {kLoginAccepted, dvr::config::TEXT_NONE};
}

}  // namespace dvr::gatekeep
