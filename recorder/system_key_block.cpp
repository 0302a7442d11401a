/*
 * Filters key events for the whole application: SetOn installs the filter and sets the task
 * manager policy with it, and eventFilter translates each key event for the shared keyboard filter
 * and drops what that swallows.
 */
#include "recorder/system_key_block.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include "recorder/virtual_keys.h"

namespace recorder {

SystemKeyBlock::~SystemKeyBlock() { SetOn(false); }

void SystemKeyBlock::SetOn(bool on) {
  QCoreApplication* app = QCoreApplication::instance();
  // These early returns leave on_ unchanged, so it tells whether the filter is really installed;
  // the destructor relies on this when the application object is already gone.
  if (on == on_ || app == nullptr || !dvr::IsWin2000OrLater()) return;
  if (on)
    app->installEventFilter(this);
  else
    app->removeEventFilter(this);
  dvr::SetTaskManagerPolicy(on ? 1 : 0);
  on_ = on;
}

dvr::KeyEvent SystemKeyBlock::ToKeyEvent(const QKeyEvent& event) {
  const bool alt = (event.modifiers() & Qt::AltModifier) != 0;
  // ShortcutOverride counts as down, since only a release is up.
  const bool down = event.type() != QEvent::KeyRelease;
  dvr::KeyEvent key;
  key.message = alt ? (down ? dvr::KeyMessage::kSysKeyDown : dvr::KeyMessage::kSysKeyUp)
                    : (down ? dvr::KeyMessage::kKeyDown : dvr::KeyMessage::kKeyUp);
  key.key = static_cast<uint32_t>(VirtualKeyOf(event.key()));
  key.altDown = alt;
  key.controlDown = (event.modifiers() & Qt::ControlModifier) != 0;
  return key;
}

bool SystemKeyBlock::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if ((type == QEvent::KeyPress || type == QEvent::KeyRelease ||
       type == QEvent::ShortcutOverride) &&
      dvr::LowLevelKeyboardFilter(ToKeyEvent(*static_cast<QKeyEvent*>(event))) ==
          dvr::KeyFilterResult::kSwallow) {
    // Returning true ends the event's delivery.
    return true;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace recorder
