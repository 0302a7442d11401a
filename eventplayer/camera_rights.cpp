/*
 * Finds the first record whose text before the comma equals the user's name and turns its camera
 * mask into a bit set; a step that fails yields the empty set, which grants nothing.
 */
#include "eventplayer/camera_rights.h"

#include <algorithm>

#include "common/config/user_account.h"

namespace eventplayer {

CameraRights RightsOfRecord(std::string_view record, int channelCount) {
  CameraRights rights;
  const std::optional<dvr::config::UserRecord> parsed = dvr::config::ParseUserRecord(record);
  if (!parsed) return rights;
  const std::optional<uint32_t> mask = dvr::config::ParseRights(parsed->rights).cameraMask;
  if (!mask) return rights;
  // Mask 5 with three channels grants cameras 0 and 2; the cap keeps the shift below 32.
  for (int camera = 0; camera < std::min(channelCount, kMaxCameras); ++camera)
    rights[size_t(camera)] = (*mask >> camera) & 1U;
  return rights;
}

CameraRights LoadCameraRights(const dvr::config::UserStore& store,
                              const std::optional<std::string>& user, int channelCount) {
  if (!user) return {};
  for (int i = 0, total = store.TotalUser(); i < total; ++i) {
    const std::optional<std::string> record = store.Record(i);
    if (record && std::string_view(*record).substr(0, record->find(',')) == *user)
      return RightsOfRecord(*record, channelCount);
  }
  return {};
}

}  // namespace eventplayer
