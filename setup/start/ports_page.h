#pragma once
// START's ports page ("Inne    "): the six network ports, the live-stream
// port, the watchdog's time, bell and restart option, and the defaults
// button (widgets named by their control ids).

#include <QWidget>

#include "setup/start/start_settings.h"

namespace setup {

class CPortsPage : public QWidget {
 public:
  explicit CPortsPage(QWidget* parent = nullptr);
  void Show(const PortSettings& ports);
  PortSettings Read() const;
  // "Domyślne": the default ports into the seven fields.
  void OnDefaults();
};

}  // namespace setup
