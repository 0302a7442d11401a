#pragma once
// LowLevelKeyboardFilter: while installed, the system's key combinations
// (the Windows/Super keys, Alt+Tab, Alt+Esc, Ctrl+Esc, Alt+F4) never reach a
// window of the recorder, so an operator without the desktop right cannot
// leave the recorder's screen from the keyboard. User-interface thread.

#include <QObject>

class QKeyEvent;

namespace recorder {

class LowLevelKeyboardFilter : public QObject {
 public:
  ~LowLevelKeyboardFilter() override;

  // On the application object; installing twice or removing an absent filter
  // does nothing.
  void Install();
  void Remove();
  bool installed() const { return installed_; }

  // True for a key event the filter swallows.
  static bool IsSystemKey(const QKeyEvent& event);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool installed_ = false;
};

}  // namespace recorder
