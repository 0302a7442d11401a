/*
 * Copies the camera records field by field into the list of settings the capture board takes, one
 * entry per record and in the same order, so an entry's index is its record's index.
 */
#include "recorder/board_settings.h"

namespace recorder {

std::vector<boards::CaptureCameraSettings> BoardSettingsOf(
    const dvr::config::tagCAMERA_CONFIG* cameras, int count) {
  std::vector<boards::CaptureCameraSettings> settings;
  // A count of 0 or below also gives an empty list, as the loop then never runs.
  if (cameras == nullptr) return settings;
  for (int i = 0; i < count; ++i) {
    const dvr::config::tagCAMERA_CONFIG& c = cameras[i];
    settings.push_back({.use = c.use,
                        .imageResolution = c.imageResolution,
                        .mdValue = c.mdValue,
                        .compressMode = c.compressMode,
                        .compressRate = c.compressRate,
                        .compressBitrate = c.bitRate,
                        .compressMaxBitrate = c.maxBitRate,
                        .compressMinBitrate = c.minBitRate,
                        .useSound = c.audioChannel});
  }
  return settings;
}

}  // namespace recorder
