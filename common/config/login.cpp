/*
 * Looks a typed ID up in the user store and compares its password, after refusing empty or
 * overlong input.
 */
#include "common/config/login.h"

#include "platform/win/text_case.h"

namespace dvr::config {

LoginOutcome CheckLogin(const UserStore& store, std::string_view id, std::string_view password) {
  if (id.empty()) return {0, TEXT_EMPTY_ID, {}};
  if (password.empty()) return {0, TEXT_EMPTY_PASSWORD, {}};
  if (id.size() > kMaxLoginLength) return {0, TEXT_ID_TOO_LONG, {}};
  if (password.size() > kMaxLoginLength) return {0, TEXT_PASSWORD_TOO_LONG, {}};

  LoginOutcome outcome{2, TEXT_NO_SUCH_USER, {}};
  int total = store.TotalUser();
  for (int i = 0; i < total; ++i) {
    std::optional<std::string> text = store.Record(i);
    if (!text) continue;
    std::string_view record = *text;
    size_t first = record.find(',');
    if (record.substr(0, first) != id) continue;
    std::string_view stored;
    if (first != record.npos) {
      size_t second = record.find(',', first + 1);
      // For "ann,xyz,..." the commas are at 3 and 7, so the stored password is the 3 characters
      // from 4.
      stored = record.substr(first + 1, second == record.npos ? record.npos : second - first - 1);
    }
    // A stored password that cannot be revealed compares as empty and so never matches, since
    // empty input was refused above.
    if (win::EqualNoCase(RevealPassword(stored).value_or(""), password)) outcome = {1, TEXT_NONE, *text};
    else outcome = {2, TEXT_WRONG_PASSWORD, {}};
  }
  return outcome;
}

}  // namespace dvr::config
