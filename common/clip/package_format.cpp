/*
 * Decides which stored names are acceptable; the builder and the reader both ask it.
 */
#include "common/clip/package_format.h"

namespace clip::package {

bool IsPlainEntryName(std::string_view name) {
  if (name.empty() || name.size() > kMaxNameLength || name == "." || name == "..") return false;
  for (const char c : name) {
    // Unsigned, so bytes from 0x80 up, as in UTF-8 names, are not taken for control characters.
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F || c == '/' || c == '\\' || c == ':') return false;
  }
  return true;
}

}  // namespace clip::package
