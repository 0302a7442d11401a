#pragma once
// The wizard's first page: the sound devices (mixers with speakers, at most
// four) in list 1006; a click remembers the row, a click beside the rows
// keeps the earlier choice.

#include <QWidget>

#include <vector>

#include "setup/mixer/line_assign.h"

class QLabel;
class QTreeWidget;

namespace setup::mixer {

class CDevicePage : public QWidget {
 public:
  explicit CDevicePage(QWidget* parent = nullptr);
  // Lists the devices again; gives how many were found.
  int SetUp();
  const std::vector<SpeakerMixer>& devices() const { return devices_; }
  int mixerCount() const { return mixerCount_; }
  // The last row chosen (-1: none) and its name.
  int chosenRow() const { return chosenRow_; }
  std::string chosenName() const;
  void ChooseRow(int row);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QTreeWidget* list_;
  QLabel* note_;
  std::vector<SpeakerMixer> devices_;
  int mixerCount_ = 0;
  int chosenRow_ = -1;
};

}  // namespace setup::mixer
