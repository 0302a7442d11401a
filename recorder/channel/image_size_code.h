#pragma once
// The image-size code stored with every frame.

namespace channel {

// The code of a picture size; cameraType (TYPE) matters only for 720 x 288,
// 14 for a network camera and 13 for a board camera. 0 for a size outside
// the table (and for every width of 320).
int GetImageSizeCode(int width, int height, int cameraType);

}  // namespace channel
