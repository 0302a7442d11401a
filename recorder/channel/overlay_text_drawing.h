#pragma once
// The waiting overlay text drawn by a view over its cell, for a camera whose
// pictures do not carry it burnt in: at the overlay's position as a share of
// the picture, in its font and colour.

#include <QPainter>
#include <QRect>

#include "recorder/channel/overlay_text_manager.h"

namespace channel {

void DrawOverlayText(QPainter& painter, const QRect& target, COverlayTextManager& text);

}  // namespace channel
