#include "recorder/system_key_block.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace recorder {

namespace {

uint32_t VirtualKey(int key) {
  if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
    return static_cast<uint32_t>(key);
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
    return dvr::kKeyF1 + static_cast<uint32_t>(key - Qt::Key_F1);
  switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return dvr::kKeyTab;
    case Qt::Key_Escape: return dvr::kKeyEscape;
    case Qt::Key_Control: return dvr::kKeyControl;
    case Qt::Key_Alt: return dvr::kKeyAlt;
    case Qt::Key_Meta:
    case Qt::Key_Super_L: return dvr::kKeyLeftWindows;
    case Qt::Key_Super_R: return dvr::kKeyRightWindows;
    case Qt::Key_Menu: return dvr::kKeyApplication;
    default: return 0;
  }
}

}  // namespace

SystemKeyBlock::~SystemKeyBlock() { SetOn(false); }

void SystemKeyBlock::SetOn(bool on) {
  QCoreApplication* app = QCoreApplication::instance();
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
  const bool down = event.type() != QEvent::KeyRelease;
  dvr::KeyEvent key;
  key.message = alt ? (down ? dvr::KeyMessage::kSysKeyDown : dvr::KeyMessage::kSysKeyUp)
                    : (down ? dvr::KeyMessage::kKeyDown : dvr::KeyMessage::kKeyUp);
  key.key = VirtualKey(event.key());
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
    return true;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace recorder
