#pragma once
// A frame as the clip window's screen keeps it: a deep copy of the decoded
// picture (top row first), its time caption and its text, made on the
// engine's thread and handed to the window's thread.

#include <QImage>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/recstore/records.h"

namespace eventplayer {

// The picture buffers of a screen: a frame bigger than this is refused.
inline constexpr size_t kScreenPictureBytes = 1'693'440;
// The most text a frame carries.
inline constexpr size_t kFrameTextBytes = 5'120;

struct ClipFrame {
  recstore::tagSAVEPARAM header{};
  QImage picture;  // RGB888
  std::string caption;
  recstore::tagTEXT_HEADER textHeader{};
  std::string text;
};

// "CAM%d  %02d:%02d:%02d %03d ": the 1-based camera and the frame's time.
std::string Caption(const recstore::tagSAVEPARAM& header);
// Whether the frame's text is drawn over its picture (marker 0x0202, show 1).
bool TextShown(const recstore::tagTEXT_HEADER& header);
// The decoder's BGR picture (bottom row first except for codecs 6 and 8)
// as a frame; nullopt for a size outside 1 .. the screen's buffers.
std::optional<ClipFrame> MakeClipFrame(const recstore::tagSAVEPARAM& header, const uint8_t* picture,
                                       int width, int height,
                                       const recstore::tagTEXT_HEADER* textHeader, const char* text);

}  // namespace eventplayer
