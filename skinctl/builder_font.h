#pragma once
// The font rule of the control builder: a skin font whose height says "no
// font" gives way to the builder's fall-back font (8-point "System").

#include "platform/facekit/skin_types.h"

namespace skinctl {

// The builder's fall-back font.
facekit::LogFont FallbackFont();

// The font a control gets from its skin font: the fall-back when the height
// is below 1 (for labels, below 0: a label keeps a skin font of height 0).
facekit::LogFont ChooseControlFont(const facekit::LogFont& skinFont, bool label);

}  // namespace skinctl
