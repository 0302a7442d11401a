#pragma once
// Name comparison without regard to letter case, as Windows compares file,
// section, key and window names (ASCII letters only).

#include <cctype>
#include <string_view>

namespace win {

inline bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

}  // namespace win
