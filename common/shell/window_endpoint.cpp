/*
 * Ties a widget to a titled message endpoint. The bring-forward request is answered here; other
 * messages go to the caller's handler or, without one, to the default handling.
 */
#include "common/shell/window_endpoint.h"

namespace shell {

void BringToFront(QWidget* window) {
  // Only the minimized bit is cleared, so a window that was maximized before comes back maximized.
  window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
  window->show();
  window->raise();
  window->activateWindow();
}

win::LRESULT DefWindowProc(QWidget* window, const win::Message& message) {
  if (message.message == win::WM_CLOSE) {
    window->close();
    return 0;
  }
  return 0;
}

WindowEndpoint::WindowEndpoint(QWidget* window, std::string_view title, win::MessageHandler handler) {
  window->setWindowTitle(QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size())));
  endpoint_ = std::make_unique<winqt::QtEndpoint>(
      title, [window, handler = std::move(handler)](const win::Message& m) -> win::LRESULT {
        if (m.message == WM_SHELL_BRING_FORWARD) {
          BringToFront(window);
          return 1;
        }
        return handler ? handler(m) : DefWindowProc(window, m);
      });
}

}  // namespace shell
