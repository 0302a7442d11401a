#pragma once
// CCaptioner: draws a frame's text into its picture at a place, in a font
// and a colour, clipped to the picture.

#include <QImage>
#include <cstdint>
#include <string>

#include "platform/win/logfont.h"

namespace eventplayer {

class CCaptioner {
 public:
  void SetPosition(int x, int y);
  void SetFont(const win::LOGFONTA& font);
  void SetColor(uint32_t colorRef);  // 0x00BBGGRR
  void InsertText(QImage& picture, const std::string& text) const;

 private:
  int x_ = 0, y_ = 0;
  int pixelHeight_ = 14;
  bool bold_ = false;
  uint32_t colour_ = 0xFFFFFF;
};

}  // namespace eventplayer
