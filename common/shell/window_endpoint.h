#pragma once
// A window that other programs find by its title: the widget's window title
// and a window-message endpoint under the same title, whose messages the
// window's event loop delivers to the handler.
//
// Messages the handler does not take go to DefWindowProc, as on Windows:
// WM_CLOSE closes the window (a modal dialog ends rejected). The request of
// a second copy of the program to bring the window forward is served here
// before the handler sees anything.

#include <QWidget>
#include <memory>
#include <string_view>

#include "platform/win/winmsg.h"
#include "platform/winqt/qt_endpoint.h"

namespace shell {

// Posted by a second copy of a single-instance program to the first copy's
// window (an application message number, clear of the suite's own).
inline constexpr win::UINT WM_SHELL_BRING_FORWARD = win::WM_APP + 0x3F01;

// Restores, raises and activates the window.
void BringToFront(QWidget* window);

// The default handling of a window message.
win::LRESULT DefWindowProc(QWidget* window, const win::Message& message);

class WindowEndpoint {
 public:
  // Sets the window's title and registers it. Without a handler, every
  // message goes to DefWindowProc. The window must outlive the object.
  WindowEndpoint(QWidget* window, std::string_view title, win::MessageHandler handler = {});

  bool IsValid() const { return endpoint_->IsValid(); }

 private:
  std::unique_ptr<winqt::QtEndpoint> endpoint_;
};

}  // namespace shell
