#pragma once
// A window-message endpoint whose messages the Qt event loop of its thread
// delivers: each message that arrives runs the handler on that thread, in
// arrival order, also inside nested loops (modal dialogs, pumping waits).

#include <QObject>
#include <QSocketNotifier>
#include <string_view>

#include "platform/win/winmsg.h"

namespace winqt {

class QtEndpoint : public QObject {
 public:
  // Registers the title (see win::Endpoint) from the calling thread, which
  // must run a Qt event loop and must destroy the object.
  QtEndpoint(std::string_view title, win::MessageHandler handler, QObject* parent = nullptr);

  bool IsValid() const { return endpoint_.IsValid(); }
  win::Endpoint& endpoint() { return endpoint_; }

 private:
  win::Endpoint endpoint_;
  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace winqt
