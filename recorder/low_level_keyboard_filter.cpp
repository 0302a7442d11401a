/*
 * Swallows system key events through a Qt event filter on the application object; the installed
 * flag keeps Install and Remove paired, and the destructor takes the filter off again.
 */
#include "recorder/low_level_keyboard_filter.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace recorder {

LowLevelKeyboardFilter::~LowLevelKeyboardFilter() { Remove(); }

void LowLevelKeyboardFilter::Install() {
  if (installed_ || QCoreApplication::instance() == nullptr) return;
  QCoreApplication::instance()->installEventFilter(this);
  installed_ = true;
}

void LowLevelKeyboardFilter::Remove() {
  if (!installed_) return;
  // The application object may already be gone when the destructor gets here; the flag is cleared
  // either way.
  if (QCoreApplication::instance() != nullptr)
    QCoreApplication::instance()->removeEventFilter(this);
  installed_ = false;
}

bool LowLevelKeyboardFilter::IsSystemKey(const QKeyEvent& event) {
  const int key = event.key();
  const Qt::KeyboardModifiers mods = event.modifiers();
  if (key == Qt::Key_Meta || key == Qt::Key_Super_L || key == Qt::Key_Super_R ||
      key == Qt::Key_Menu || (mods & Qt::MetaModifier) != 0) {
    return true;
  }
  // Shift+Tab arrives as Key_Backtab, so Alt+Shift+Tab has to be matched by that key.
  if ((mods & Qt::AltModifier) != 0 &&
      (key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Escape || key == Qt::Key_F4)) {
    return true;
  }
  return (mods & Qt::ControlModifier) != 0 && key == Qt::Key_Escape;
}

bool LowLevelKeyboardFilter::eventFilter(QObject* watched, QEvent* event) {
  // Qt delivers these three types as QKeyEvent, which the cast below relies on.
  if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease ||
      event->type() == QEvent::ShortcutOverride) {
    if (IsSystemKey(*static_cast<QKeyEvent*>(event))) return true;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace recorder
