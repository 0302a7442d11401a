#pragma once
// The pseudo-recorder "ISO image file": a disc written as an ISO 9660 image
// file. Its settings are in disc.ini of the system folder:
//   [Image]
//   Path=c:\CDImage.iso   the image file (Windows-style or native)
//   Sectors=360000        its capacity in 2048-byte sectors (an 80-minute CD)

#include <cstdint>
#include <filesystem>

namespace disc {

inline constexpr const char* kImageRecorderName = "ISO image file";
inline constexpr uint64_t kDefaultImageSectors = 360000;

struct ImageRecorderSettings {
  std::filesystem::path file;
  uint64_t sectors = kDefaultImageSectors;
};

std::filesystem::path DiscSettingsFile();
// The settings of disc.ini; a missing or unusable value keeps its default.
ImageRecorderSettings ReadImageRecorderSettings();

}  // namespace disc
