#pragma once
// CCaptioner: burns a text of one or more lines into a raw picture, in the
// font, colour and position it was given, within a part of the picture (the
// camera's quarter of a four-camera picture, or the whole picture). Whatever
// the part, position or font, nothing is written outside the picture.
//
// Pictures: 24-bit B G R with the bottom row first, or packed 4:2:2
// (U Y V Y, top row first), rows without padding. The text is drawn once
// into a mask and kept, so a text that stays on the screen costs only the
// pixels it covers on every further picture.
//
// Not thread-safe: one caller at a time.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <QFont>
#include <QImage>

#include "platform/win/logfont.h"

namespace captioner {

inline constexpr int kPictureBgr24 = 0;
inline constexpr int kPictureUyvy = 1;

// A part of a picture: left, top, right and bottom, right and bottom
// excluded.
struct PartRect {
  int left = 0, top = 0, right = 0, bottom = 0;
};

// The font of a Windows font description on this machine (the skin's mapping).
QFont ToQFont(const win::LOGFONTA& font);

class CCaptioner {
 public:
  // The folder of the overlay's pictures; kept for the callers.
  void SetBitmapPath(std::string path) { bitmapPath_ = std::move(path); }
  const std::string& BitmapPath() const { return bitmapPath_; }
  void SetFont(const win::LOGFONTA& font);
  // A Windows colour value, 0x00BBGGRR.
  void SetColor(uint32_t colorRef) { color_ = colorRef; }
  // The text's top-left corner, in pixels from the part's top-left corner.
  void SetPosition(int x, int y) {
    x_ = x;
    y_ = y;
  }
  // The font as drawn (needs the Qt application).
  const QFont& GetFont();

  // Burns the text (lines split at line feeds) into the picture of `length`
  // bytes within `part` (null: the whole picture). When more lines come than
  // fit below the position, the last ones are drawn. `linesFit`, when given,
  // gets the number of lines that fit (untouched when the picture is refused). Gives 1 when something was drawn, 0
  // for an unknown format, a picture shorter than its size or nothing to draw.
  int InsertText(uint8_t* picture, int format, int width, int height, uint32_t length,
                 std::string_view text, const PartRect* part, int* linesFit);
  // The same into a picture of the players (top row first); one of another
  // format than 32-bit RGB is converted to it first.
  int InsertText(QImage& picture, std::string_view text, const PartRect* part, int* linesFit);

 private:
  // The text drawn in white on nothing: 0 or 255 a pixel.
  struct Mask {
    std::string text;
    int lines = 0;
    int width = 0, height = 0;
    std::vector<uint8_t> alpha;
  };
  void ResolveFont();
  // The mask of the text placed in the part (clipped to the picture) with
  // its top-left corner, or null when nothing is to be drawn.
  const Mask* Place(int width, int height, std::string_view text, const PartRect* part,
                    int* linesFit, int* left, int* top);
  const Mask& MaskFor(std::string_view text, int maxLines, int maxWidth);
  void BurnBgr(uint8_t* picture, int width, int height, int left, int top, const Mask& m) const;
  void BurnUyvy(uint8_t* picture, int width, int left, int top, const Mask& m) const;

  std::string bitmapPath_;
  win::LOGFONTA logFont_{};
  bool fontResolved_ = false;  // font_ and lineHeight_ follow logFont_
  QFont font_;
  int lineHeight_ = 1;
  uint32_t color_ = 0x00FFFFFF;
  int x_ = 0, y_ = 0;
  Mask mask_;
  int maskMaxLines_ = -1, maskMaxWidth_ = -1;
};

}  // namespace captioner
