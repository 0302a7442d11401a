/*
 * Checks a decoded picture's size, copies it upright into a frame and adds the caption and any
 * text.
 */
#include "eventplayer/clip_frame.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace eventplayer {

std::string Caption(const recstore::tagSAVEPARAM& header) {
  char text[64];
  std::snprintf(text, sizeof text, "CAM%d  %02d:%02d:%02d %03d ", header.camera + 1,
                header.time.wHour, header.time.wMinute, header.time.wSecond,
                header.time.wMilliseconds);
  return text;
}

bool TextShown(const recstore::tagTEXT_HEADER& header) {
  return header.marker == recstore::kRecordMarker && header.show == 1;
}

std::optional<ClipFrame> MakeClipFrame(const recstore::tagSAVEPARAM& header, const uint8_t* picture,
                                       int width, int height,
                                       const recstore::tagTEXT_HEADER* textHeader, const char* text) {
  // Multiplying as size_t avoids int overflow; 720 x 576 needs 1244160 bytes and passes, 1024 x
  // 768 needs 2359296 and is refused.
  if (picture == nullptr || width <= 0 || height <= 0 ||
      size_t(width) * size_t(height) * 3 > kScreenPictureBytes)
    return std::nullopt;
  ClipFrame frame;
  frame.header = header;
  // This image only wraps the caller's buffer; the conversion below makes the copy that the frame
  // owns.
  const QImage bgr(picture, width, height, width * 3, QImage::Format_BGR888);
  frame.picture = bgr.convertToFormat(QImage::Format_RGB888);
  if (header.codec != 6 && header.codec != 8) frame.picture = frame.picture.mirrored(false, true);
  frame.caption = Caption(header);
  if (textHeader != nullptr) {
    frame.textHeader = *textHeader;
    const size_t length = std::min<size_t>(textHeader->textLength, kFrameTextBytes);
    // Stops at the first zero byte or at the length limit, so the text needs no terminator.
    if (text != nullptr) frame.text.assign(text, strnlen(text, length));
  }
  return frame;
}

}  // namespace eventplayer
