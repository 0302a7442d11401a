#pragma once
// USERINFO: the 232-byte record the gatekeeper's login fills for its caller.
// Layout (little-endian, no padding):
//   0   char[60]  user name, NUL-terminated
//   60  7 x u32   the rights in the user store's order, 1 = granted:
//                 60 setup, 64 search, 68 desktop, 72 remote, 76 export
//                 (the backup right), 80 exit, 84 control
//   88  u32       camera restriction: 0 every camera, 1 the table below
//   92  32 x u32  per-camera permission, entry i for camera i: 1 = allowed
//   220 12 bytes  zero
// Administrators get restriction 0 (and every entry 1); other accounts the
// table from their camera mask, none when the record has no mask (as the
// recorder shows them no camera).

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/config/user_account.h"

namespace dvr::gatekeep {

#pragma pack(push, 1)
struct USERINFO {
  char name[60];
  uint32_t rights[dvr::config::kRightCount];
  uint32_t cameraRestriction;
  uint32_t cameras[32];
  uint8_t reserved[12];
};
#pragma pack(pop)

static_assert(sizeof(USERINFO) == 232);
static_assert(offsetof(USERINFO, rights) == 60);
static_assert(offsetof(USERINFO, rights) + 4 * dvr::config::POS_SEARCH == 64);
static_assert(offsetof(USERINFO, rights) + 4 * dvr::config::POS_EXPORT == 76);
static_assert(offsetof(USERINFO, cameraRestriction) == 88);
static_assert(offsetof(USERINFO, cameras) == 92);

// The record of an account of the user store ("name,password,rights,...").
USERINFO UserInfoFromRecord(std::string_view record);

// The 32-bit field at byte 76: the backup program runs backups only when it
// is non-zero.
inline bool MayBackUp(const USERINFO& info) { return info.rights[dvr::config::POS_EXPORT] != 0; }

}  // namespace dvr::gatekeep
