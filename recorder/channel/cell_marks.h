#pragma once
// What a cell shows besides the picture: its title and its privacy masks.

#include <optional>
#include <string>

#include <QRect>

#include "common/config/camera_config.h"

namespace channel {

// "%d : %s" with the camera number + 1 and the name, or "%d" without a name.
std::string CameraTitle(int cameraNumber, const char* name, size_t nameSize);

// A privacy mask drawn on the masks' base size, scaled to a target of
// width x height; none when the base size is not above 0.
std::optional<QRect> ScaleMask(const dvr::config::tagRECT& mask, int baseWidth, int baseHeight,
                               int width, int height);

}  // namespace channel
