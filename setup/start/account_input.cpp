/*
 * Checks the typed accounts in a fixed order and returns the message of the first broken rule, or
 * an empty view. The administrator and visitor share CheckName and CheckPassword.
 */
#include "setup/start/account_input.h"

#include "common/config/first_accounts.h"
#include "setup/start/start_texts.h"

namespace setup {

namespace {

std::string_view CheckName(std::string_view name) {
  if (name.empty()) return texts::kEmptyName;
  if (name.size() > dvr::config::kMaxLoginLength) return texts::kNameTooLong;
  if (!dvr::config::IsValidUserName(name)) return texts::kNameCharacters;
  return {};
}

std::string_view CheckPassword(std::string_view password) {
  if (password.size() > dvr::config::kMaxLoginLength) return texts::kPasswordTooLong;
  if (!dvr::config::ScramblesCleanly(password)) return texts::kPasswordCharacters;
  return {};
}

}  // namespace

std::string_view ValidateAdminInput(const AccountInput& input) {
  if (input.name.empty()) return texts::kEmptyName;
  // Tested before the detailed rules, so an overlong name with no password reports the empty
  // password first.
  if (input.password.empty()) return texts::kEmptyPassword;
  if (auto text = CheckName(input.name); !text.empty()) return text;
  if (auto text = CheckPassword(input.password); !text.empty()) return text;
  if (input.confirmation != input.password) return texts::kConfirmDiffers;
  if (auto text = CheckName(input.visitorName); !text.empty()) return text;
  // CheckPassword has no test for empty, which lets the visitor's password be left out.
  return CheckPassword(input.visitorPassword);
}

}  // namespace setup
