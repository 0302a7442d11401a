#pragma once
// The capture board's per-camera settings taken from the camera records.

#include <vector>

#include "common/config/camera_config.h"
#include "platform/boards/capture_board.h"

namespace recorder {

// The first `count` records; none without records.
std::vector<boards::CaptureCameraSettings> BoardSettingsOf(
    const dvr::config::tagCAMERA_CONFIG* cameras, int count);

}  // namespace recorder
