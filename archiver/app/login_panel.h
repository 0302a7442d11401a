#pragma once
// The rectangles the backup window hands the gatekeeper's login: the login
// panel (skin item 74) moved so that, placed at 0,0 in the skin, it is
// centred on the window (halves truncated toward zero), the ID and password
// edits (75, 76) and the OK, keyboard and cancel buttons (77, 78, 79) in the
// panel, then the panel's image and each button's pressed and normal image
// in the skin bitmap. Nullopt when the skin lacks one of the placements.

#include <QRect>
#include <optional>

#include "common/gatekeep/dialog/gatekeep_dialog.h"

namespace archiver {

std::optional<dvr::gatekeep::GatekeepRects> LoginPanelRects(const QRect& window);

}  // namespace archiver
