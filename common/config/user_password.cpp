/*
 * Converts account passwords between clear text, the older scrambled form and the protected form.
 * Reading tells the two stored forms apart by IsProtectedForm, and rewriting a record upgrades its
 * scrambled password.
 */
#include "common/config/user_password.h"

#include "common/config/protected_text.h"
#include "common/system_scramble_key.h"

namespace dvr::config {

std::string ScramblePassword(std::string_view clearText) {
  return ScrambleText(SystemScrambleKey(), clearText);
}

std::string UnscramblePassword(std::string_view stored) {
  return UnscrambleText(SystemScrambleKey(), stored);
}

std::string ProtectPassword(std::string_view clearText) { return ProtectText(clearText); }

std::optional<std::string> RevealPassword(std::string_view stored) {
  if (IsProtectedForm(stored)) return UnprotectText(stored);
  return UnscramblePassword(stored);
}

std::string WithProtectedPassword(std::string_view recordText) {
  const size_t first = recordText.find(',');
  if (first == std::string_view::npos) return std::string(recordText);
  const size_t second = recordText.find(',', first + 1);
  if (second == std::string_view::npos) return std::string(recordText);
  // In "bob,xyz,0100" the commas are at 3 and 7, so the field is the 3 characters from position 4.
  const std::string_view field = recordText.substr(first + 1, second - first - 1);
  if (field.empty() || IsProtectedForm(field)) return std::string(recordText);
  const std::string protectedField = ProtectPassword(UnscramblePassword(field));
  // Without a protected form the old record is kept, since writing an empty field would lose the
  // password.
  if (protectedField.empty()) return std::string(recordText);
  return std::string(recordText.substr(0, first + 1)) + protectedField +
         std::string(recordText.substr(second));
}

}  // namespace dvr::config
