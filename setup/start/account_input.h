#pragma once
// The account part of START's dialog as typed, and its checks.

#include <string>
#include <string_view>

namespace setup {

struct AccountInput {
  std::string name;
  std::string password;
  std::string confirmation;
  std::string visitorName;
  std::string visitorPassword;  // empty: a random one
};

// The message of the first rule the input breaks, empty when it is
// acceptable: the administrator's name and password (1 to 10 characters,
// a name the user store can hold, a password its scramble key keeps whole),
// the confirmation equal to the password, and the visitor's name and
// password under the same limits (the visitor's password may be empty).
std::string_view ValidateAdminInput(const AccountInput& input);

}  // namespace setup
