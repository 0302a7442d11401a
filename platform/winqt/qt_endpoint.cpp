/*
 * Ties an endpoint to Qt's event loop: a read notifier on its wake descriptor calls
 * DispatchPending.
 */
#include "platform/winqt/qt_endpoint.h"

namespace winqt {

QtEndpoint::QtEndpoint(std::string_view title, win::MessageHandler handler, QObject* parent)
    : QObject(parent), endpoint_(title, std::move(handler)) {
  // Without a valid endpoint no notifier is made.
  if (!endpoint_.IsValid()) return;
  notifier_ = new QSocketNotifier(endpoint_.WakeFd(), QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, [this] { endpoint_.DispatchPending(); });
}

}  // namespace winqt
