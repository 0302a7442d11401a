/*
 * Swaps a skin font for the fall-back one when its height is under a floor: height 0 passes for
 * labels only.
 */
#include "skinctl/builder_font.h"

namespace skinctl {

facekit::LogFont FallbackFont() {
  facekit::LogFont font;
  font.faceName = "System";
  font.height = 11;  // 8 points at 96 dots an inch
  font.weight = 400;
  return font;
}

facekit::LogFont ChooseControlFont(const facekit::LogFont& skinFont, bool label) {
  const int floor = label ? 0 : 1;
  return skinFont.height < floor ? FallbackFont() : skinFont;
}

}  // namespace skinctl
