/*
 * Answers which device types the program serves and which of them use XML records, from a map held
 * in memory. Both lookups run Load first with the caller's folder, so the map follows the folder
 * named last. GetUseXML takes no folder and uses the file the last Load found, so a lookup has to
 * come before it.
 */
#include "collector/gear_kit.h"

#include "common/config/device_type_files.h"
#include "platform/win/profile.h"

namespace collector {

void CGearKitExt::Load(const std::string& directory) {
  // An empty map is never taken as loaded, so a file with LEN = 0 is read again at each lookup.
  if (!types_.empty() && loaded_ == directory) return;
  loaded_ = directory;
  file_ = std::filesystem::path(directory) / "GearKit.ini";
  std::error_code ec;
  hasFile_ = std::filesystem::is_regular_file(file_, ec);
  types_.clear();
  if (!hasFile_) {
    for (int type = 1; type <= dvr::config::kMaxDeviceTypes; ++type) types_.push_back(type);
    return;
  }
  const int length = win::GetPrivateProfileInt("MAP", "LEN", 0, file_);
  // A missing DEVICE key is stored as 0 rather than skipped, so later entries keep their
  // positions.
  for (int position = 1; position <= length && position <= dvr::config::kMaxDeviceTypes; ++position)
    types_.push_back(
        win::GetPrivateProfileInt("MAP", "DEVICE" + std::to_string(position), 0, file_));
}

int CGearKitExt::GetMapDeviceLength(const std::string& directory) {
  Load(directory);
  return static_cast<int>(types_.size());
}

int CGearKitExt::GetMapDeviceIndex(const std::string& directory, int position) {
  Load(directory);
  return position >= 1 && position <= static_cast<int>(types_.size()) ? types_[position - 1] : 0;
}

int CGearKitExt::GetUseXML(int deviceType) const {
  if (!hasFile_) return 0;
  return win::GetPrivateProfileInt("XML", "TYPE" + std::to_string(deviceType), 0, file_) == 1;
}

int MapPosition(CGearKitExt& kit, const std::string& directory, int deviceType) {
  // Types below 1 stop here, since a 0 would otherwise match an entry whose DEVICE key is missing.
  if (deviceType < 1) return 0;
  const int length = kit.GetMapDeviceLength(directory);
  for (int position = 1; position <= length; ++position)
    if (kit.GetMapDeviceIndex(directory, position) == deviceType) return position;
  return 0;
}

}  // namespace collector
