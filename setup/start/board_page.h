#pragma once
// START's board page ("Ogólne "): channels, video system, the live-video
// card, sensors and relays as radio buttons (named by their control ids).

#include <QWidget>

#include "setup/start/start_settings.h"

class QRadioButton;

namespace setup {

class CBoardPage : public QWidget {
 public:
  explicit CBoardPage(QWidget* parent = nullptr);
  void Show(const BoardSettings& board);
  BoardSettings Read() const;

 private:
  QRadioButton* Button(int id) const;
};

}  // namespace setup
