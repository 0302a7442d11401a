/*
 * Handles waiting Qt events without blocking; without an application, does nothing.
 */
#include "common/shell/pump.h"

#include <QCoreApplication>

namespace shell {

void PumpMessages() {
  if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

}  // namespace shell
