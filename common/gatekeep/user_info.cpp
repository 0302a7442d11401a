/*
 * Converts one account line of the user store into the fixed-layout record, all zero when the line
 * can't be parsed.
 */
#include "common/gatekeep/user_info.h"

#include <algorithm>
#include <cstring>

namespace dvr::gatekeep {

USERINFO UserInfoFromRecord(std::string_view record) {
  USERINFO info{};
  const auto parsed = dvr::config::ParseUserRecord(record);
  if (!parsed) return info;
  // At most 59 bytes are copied; the zeroed record supplies the terminator.
  const size_t n = std::min(parsed->name.size(), sizeof info.name - 1);
  std::memcpy(info.name, parsed->name.data(), n);
  const dvr::config::UserRights rights = dvr::config::ParseRights(parsed->rights);
  for (int i = 0; i < dvr::config::kRightCount; ++i) info.rights[i] = rights.rights[i] ? 1 : 0;
  if (rights.level == dvr::config::LEVEL_ADMIN) {
    info.cameraRestriction = 0;
    std::fill(std::begin(info.cameras), std::end(info.cameras), 1u);
  } else {
    info.cameraRestriction = 1;
    // Bit i allows camera i: mask 0x5 sets entries 0 and 2. A missing mask allows none.
    const uint32_t mask = rights.cameraMask.value_or(0);
    for (int i = 0; i < 32; ++i) info.cameras[i] = (mask >> i) & 1u;
  }
  return info;
}

}  // namespace dvr::gatekeep
