/*
 * Picks the video and the player from a package's entry names by their endings, in whatever letter
 * case, a later match replacing an earlier one.
 */
#include "unpacker/package_roles.h"

#include <algorithm>
#include <cctype>

namespace unpacker {

namespace {

bool EndsInCapitals(const std::string& name, const std::string& suffix) {
  if (name.size() < suffix.size()) return false;
  // Only the name's letters are raised, so `suffix` must be given in capitals.
  return std::equal(suffix.begin(), suffix.end(), name.end() - suffix.size(), [](char s, char n) {
    return s == std::toupper(static_cast<unsigned char>(n));
  });
}

}  // namespace

PackageRoles FindRoles(const std::vector<std::string>& names) {
  PackageRoles roles;
  for (const std::string& name : names) {
    if (EndsInCapitals(name, ".MP4")) roles.video = name;
    if (EndsInCapitals(name, ".EXE")) roles.player = name;
  }
  return roles;
}

}  // namespace unpacker
