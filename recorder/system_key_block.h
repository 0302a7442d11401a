#pragma once
// SystemKeyBlock: while on, the keys the desktop's low-level keyboard filter
// swallows (Alt+Tab, Alt+Esc, Ctrl+Esc, the Windows and menu keys) never
// reach a window of the recorder, so an operator without the desktop right
// cannot leave the recorder's screen from the keyboard. User-interface thread.

#include <QObject>

#include "common/system_keys.h"

class QKeyEvent;

namespace recorder {

class SystemKeyBlock : public QObject {
 public:
  ~SystemKeyBlock() override;

  // On the application object; switching on twice or off while off does
  // nothing.
  void SetOn(bool on);
  bool on() const { return on_; }

  // The Qt key event as the keyboard filter sees it.
  static dvr::KeyEvent ToKeyEvent(const QKeyEvent& event);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool on_ = false;
};

}  // namespace recorder
