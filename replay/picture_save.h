#pragma once
// The picture on screen saved as a JPEG file at quality 100: half-height
// pictures with every row twice, a caption burnt in
// when asked (black, then white one pixel up and left).

#include <QImage>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/recstore/records.h"

namespace replay {

// "CAM%d %s %04d/%02d/%02d %02d:%02d:%02d " with a camera name, else
// without the name.
std::string SavedPictureCaption(const recstore::tagSAVEPARAM& header, std::optional<std::string_view> cameraName);

// A field picture of half the frame's height: size codes 2 and 3, and any
// other picture at least 640 wide and at most 288 high (the recorder stores
// its 704 x 240 pictures as code 16). Saved and printed at twice its height.
bool IsHalfHeightPicture(int sizeCode, int width, int height);

// Whether a chosen file name ends in ".JPG" (any case).
bool HasJpegExtension(const std::filesystem::path& path);

// The picture (top row first) written to `path`, replacing a file there.
// False, and nothing written, for an empty picture or a failed encoding.
bool SaveFrameAsJpeg(const std::filesystem::path& path, const QImage& picture, int sizeCode,
                     const std::optional<std::string>& caption);

// The stamp's recording time: "%d,%d,%d,%d,%d,%d".
std::string StampTime(const win::SYSTEMTIME& time);

}  // namespace replay
