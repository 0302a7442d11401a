#pragma once
// What the skinned windows of the desktop programs ask of the skin besides
// single items: the text of a number and the sizing of a skinned dialog.

#include <string>

class QWidget;

namespace facekit {

// The skin's text of a number, as a 512-byte buffer would hold it (at most
// 511 bytes, never cut inside a UTF-8 character); empty when the skin has
// no text of that number or no skin is loaded.
std::string GetSkinText(int number);

// Gives the dialog the size of the item's background image (state 5) and
// centres it on its parent window: x = parent left + (parent width - width)
// / 2, likewise y, halves truncated toward zero. A dialog without a parent,
// or an item without a background image, stays as it is; false then.
bool CenterDialogBySkinRect(QWidget& dialog, int item);

}  // namespace facekit
