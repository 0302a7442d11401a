#pragma once
// Value types of the skin layer.

#include <cstdint>
#include <string>

#include <QFont>

namespace facekit {

// A colour as the programs keep it: 0x00BBGGRR.
using ColorRef = std::uint32_t;

constexpr ColorRef MakeColorRef(int red, int green, int blue) {
  return static_cast<ColorRef>((red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16));
}

// The part of a Windows LOGFONT that the skinned windows use. A height below
// 1 means "no font" to the callers, which pre-fill a zeroed record.
struct LogFont {
  int height = 0;  // character height in pixels
  int weight = 0;  // 100..900, 400 normal, 700 bold; 0 = normal
  bool italic = false;
  bool underline = false;
  std::string faceName;
};

QFont ToQFont(const LogFont& font);

// How an item is shown. The programs number these differently in their two
// drawing calls (see facekit.h); inside the layer there is only this.
enum class Look { Normal, Pressed };

// The image states an item may carry in the skin bitmap.
enum ImageState : int {
  kImagePressed = 1,        // pressed look; "on" look of a lamp
  kImageNormal = 2,         // normal look; "off" look of a lamp
  kImageExtra = 3,          // an extra rectangle (a window's placement)
  kImageBackground = 5,     // a dialog's background and size
  kImageMarkedPressed = 6,  // pressed look of a marked toggle
  kImageMarkedNormal = 7,   // released look of a marked toggle
};
constexpr int kMaxImageState = 9;

// Text alignment of an item's text (DrawItemText).
enum class TextAlign { Left, Center, Right };

}  // namespace facekit
