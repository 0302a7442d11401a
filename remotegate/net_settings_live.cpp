// The settings' read of a camera's live picture.

#include "platform/sharedfeed/sharedfeed.h"
#include "remotegate/net_settings.h"

namespace rgate {

// The camera is checked before the feed is touched. The caller must pass valid width, height and
// pixelFormat pointers; textSize may be null, and then no text room is offered.
int CNetSettings::ReadLiveImage(int camera, void* image, uint32_t imageSize, int* width,
                                int* height, int* pixelFormat, void* text,
                                uint32_t* textSize) const {
  const tagNETCAMERA* cam = Camera(camera);
  if (!cam || !cam->inUse || cam->storeOnlyNetwork) return 0;
  tagLIVE_IMAGE_INFO info{};
  const uint32_t textRoom = textSize ? *textSize : 0;
  if (!SHF_ReadCurrentImageInfoEx(camera, &info, image, imageSize, text, textRoom)) return 0;
  // Width, height and format are not set on video loss.
  if (info.videoLoss) {
    if (textSize) *textSize = 0;
    return 0;
  }
  *width = static_cast<int>(info.width);
  *height = static_cast<int>(info.height);
  *pixelFormat = static_cast<int>(info.pixelFormat);
  // The reported length never exceeds the buffer: 300 bytes of text with room for 256 give 256.
  if (textSize) *textSize = info.textLength < textRoom ? info.textLength : textRoom;
  return static_cast<int>(info.dataLength);
}

}  // namespace rgate
