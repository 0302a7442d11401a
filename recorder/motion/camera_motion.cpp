/*
 * Brings the detector's layout in line with the frame, then hands the data to the board or the
 * picture check.
 */
#include "recorder/motion/camera_motion.h"

#include <climits>

namespace motion {

int DetectCameraMotion(CMotionDetector* detector, const dvr::config::tagCAMERA_CONFIG& camera,
                       int flags, int format, int width, int height, uint8_t* data,
                       size_t length) {
  if (!detector || flags == 0) return -1;
  bool board = camera.type == 0;
  // Called for every frame that is checked, but returns at once while the four values stay the
  // same.
  detector->Configure(board ? 1 : 0, format, width, height);
  if (board)
    return detector->DetectBoardData(flags, data,
                                     static_cast<int>(length > INT_MAX ? INT_MAX : length));
  return detector->DetectPicture(flags, camera.checkCheat, data, length);
}

}  // namespace motion
