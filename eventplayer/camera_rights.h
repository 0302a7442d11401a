#pragma once
// The cameras the clip window may show for a user: the camera mask of the
// user's record in the user store (bit i = camera i, for the cameras below
// the channel count). A user the store does not know (names compared
// exactly, letter case included), a record without a mask, or no user at
// all grants no camera.

#include <bitset>
#include <optional>
#include <string>
#include <string_view>

#include "common/config/user_store.h"

namespace eventplayer {

inline constexpr int kMaxCameras = 32;
using CameraRights = std::bitset<kMaxCameras>;

// The rights of one record "name,password,rights...".
CameraRights RightsOfRecord(std::string_view record, int channelCount);
// The rights of the first account of exactly that name.
CameraRights LoadCameraRights(const dvr::config::UserStore& store,
                              const std::optional<std::string>& user, int channelCount);

}  // namespace eventplayer
