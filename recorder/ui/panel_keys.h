#pragma once
// FilterDialogKeys: the keys the recorder's small panels swallow (the PTZ
// control panel, the preset pad, and the image-adjust and point-of-sale text
// panels): Esc, F1, Space and Enter, Alt+F4, and Break or Pause with Ctrl
// held. True when the key is swallowed; every other key goes to the panel.

#include <QKeyEvent>

namespace recorder {

bool FilterDialogKeys(const QKeyEvent& key);
// The same rule on a key and its modifiers (the main window applies it
// before its shortcuts).
bool IsDialogKey(int qtKey, Qt::KeyboardModifiers modifiers);

}  // namespace recorder
