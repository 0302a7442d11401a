#pragma once
// A program's main window: any Qt window class (QDialog for the dialog
// programs, QWidget for the hidden frames, QMainWindow for a document
// window) with its title registered as a window-message endpoint, window
// timers by number, and the two handlers a Windows window has:
//   OnMessage  a message from another program (default: DefWindowProc)
//   OnTimer    a tick of timer `id`
// Both run on the user-interface thread.

#include <QDialog>
#include <QWidget>
#include <string_view>

#include "common/shell/window_endpoint.h"
#include "common/shell/window_timers.h"

namespace shell {

template <typename QtWindow>
class CShellWindow : public QtWindow {
 public:
  explicit CShellWindow(std::string_view title, QWidget* parent = nullptr)
      : QtWindow(parent),
        endpoint_(this, title, [this](const win::Message& m) { return OnMessage(m); }),
        timers_(this, [this](win::UINT id) { OnTimer(id); }) {}

  // False when the title could not be registered (another copy holds it).
  bool IsRegistered() const { return endpoint_.IsValid(); }

  win::UINT SetTimer(win::UINT id, win::UINT periodMs) { return timers_.SetTimer(id, periodMs); }
  bool KillTimer(win::UINT id) { return timers_.KillTimer(id); }

 protected:
  virtual win::LRESULT OnMessage(const win::Message& message) { return DefWindowProc(this, message); }
  virtual void OnTimer(win::UINT) {}

 private:
  WindowEndpoint endpoint_;
  WindowTimers timers_;
};

// The main dialog of a dialog program (run modally from InitInstance).
using CShellDialog = CShellWindow<QDialog>;

}  // namespace shell
