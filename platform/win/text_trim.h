#pragma once
// Blanks (space, tab, line breaks) cut from both ends of a text, as the
// profile functions and every other reader of settings text trim.

#include <cctype>
#include <string_view>

namespace win {

inline std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

}  // namespace win
