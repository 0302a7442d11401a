/*
 * Reads skin texts and item images on behalf of windows: one function limits a text's length, the
 * other sizes and centres a dialog.
 */
#include "platform/facekit/skin_access.h"

#include <QWidget>

#include "platform/facekit/facekit.h"

namespace facekit {

std::string GetSkinText(int number) {
  constexpr size_t kBuffer = 512;
  std::string text = GetText(number).value_or("");
  if (text.size() < kBuffer) return text;
  // Starts at byte 511 and steps back over UTF-8 continuation bytes, so a character that straddles
  // the limit is dropped whole.
  size_t cut = kBuffer - 1;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  text.resize(cut);
  return text;
}

bool CenterDialogBySkinRect(QWidget& dialog, int item) {
  QRect image;
  QWidget* parent = dialog.parentWidget();
  if (!parent || !GetItemImageRect(item, kImageBackground, image)) return false;
  // The parent's window rectangle, in the coordinates the dialog is placed in.
  QRect outer = parent->frameGeometry();
  // A top-level dialog is placed in screen coordinates, so an embedded parent's corner must be
  // mapped to them; an embedded dialog is placed relative to its parent, whose corner is then 0,0.
  if (dialog.isWindow() && !parent->isWindow())
    outer.moveTopLeft(parent->mapToGlobal(QPoint(0, 0)));
  else if (!dialog.isWindow())
    outer = QRect(QPoint(0, 0), parent->size());
  const int x = outer.left() + (outer.width() - image.width()) / 2;
  const int y = outer.top() + (outer.height() - image.height()) / 2;
  dialog.setGeometry(x, y, image.width(), image.height());
  dialog.update();
  return true;
}

}  // namespace facekit
