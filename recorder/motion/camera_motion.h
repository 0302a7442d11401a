#pragma once
// The camera view's motion step: configures the detector for the camera's
// kind (board camera: the board's motion bitmap; network camera: the raw
// picture) and runs it. -1 without a detector or with flags 0; otherwise the
// detector's bits (1 motion, 2 camera moved).

#include <cstddef>
#include <cstdint>

#include "common/config/camera_config.h"
#include "recorder/motion/motion_detector.h"

namespace motion {

int DetectCameraMotion(CMotionDetector* detector, const dvr::config::tagCAMERA_CONFIG& camera,
                       int flags, int format, int width, int height, uint8_t* data,
                       size_t length);

}  // namespace motion
