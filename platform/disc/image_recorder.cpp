/*
 * Reads the image file's path and capacity from the ini file on each call, with nothing cached.
 */
#include "platform/disc/image_recorder.h"

#include <charconv>
#include <string>

#include "platform/win/paths.h"
#include "platform/win/profile.h"

namespace disc {

std::filesystem::path DiscSettingsFile() { return win::SystemRoot() / "disc.ini"; }

ImageRecorderSettings ReadImageRecorderSettings() {
  const std::filesystem::path ini = DiscSettingsFile();
  ImageRecorderSettings settings;
  const std::string path = win::GetPrivateProfileString("Image", "Path", "", ini);
  settings.file = win::ToNativePath(path.empty() ? "c:\\CDImage.iso" : path);
  const std::string sectors = win::GetPrivateProfileString("Image", "Sectors", "", ini);
  uint64_t value = 0;
  const auto [end, error] = std::from_chars(sectors.data(), sectors.data() + sectors.size(), value);
  // The whole text must be a decimal number that fits 64 bits: "360000x" ends early and "-1" is
  // refused, so both keep the default, while "0" is taken as it is.
  if (error == std::errc() && end == sectors.data() + sectors.size() && !sectors.empty())
    settings.sectors = value;
  return settings;
}

}  // namespace disc
