/*
 * Decides from key code and modifiers whether a panel swallows a key, with one switch behind both
 * entry points.
 */
#include "recorder/ui/panel_keys.h"

namespace recorder {

bool FilterDialogKeys(const QKeyEvent& key) { return IsDialogKey(key.key(), key.modifiers()); }

bool IsDialogKey(int qtKey, Qt::KeyboardModifiers mods) {
  switch (qtKey) {
    case Qt::Key_Escape:
    case Qt::Key_F1:
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return true;
    case Qt::Key_F4:
      // Only the Alt bit is tested, so Alt+Shift+F4 is swallowed too.
      return (mods & Qt::AltModifier) != 0;
    case Qt::Key_Pause:
    case Qt::Key_Cancel:  // Break
      return (mods & Qt::ControlModifier) != 0;
    default:
      return false;
  }
}

}  // namespace recorder
