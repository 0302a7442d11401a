#pragma once
// Colours of the skinned controls: a COLORREF as a Qt colour, and the frame
// colour the controls draw their edges with.

#include <QColor>

#include "platform/facekit/skin_types.h"

namespace skinctl {

inline QColor ToQColor(facekit::ColorRef c) {
  return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

constexpr facekit::ColorRef kFrameColor = 0x76554C;

}  // namespace skinctl
