#pragma once
// The wizard's line page: the mixers like the chosen device (list 1008),
// Playback (1017) and Recording (1018), the strips of the destination in use
// in pages of 8 ("<" 1009, ">" 1010), and the seven roles (list 1007) with
// their assignments.

#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "setup/mixer/line_assign.h"
#include "setup/mixer/mixer_strip.h"

class QComboBox;
class QPushButton;
class QRadioButton;
class QTreeWidget;

namespace setup::mixer {

class CMixerLinesPage : public QWidget {
 public:
  explicit CMixerLinesPage(QWidget* parent = nullptr);

  // Entering the page for a chosen device: its mixers, the saved
  // assignments of its row, role 0 current, mixer entry 0 applied.
  void SetUp(const std::string& deviceName, const LineAssignments& saved);
  const LineAssignments& assignments() const { return assignments_; }
  void DeleteStrips();

  // What a person does on the page.
  void ChooseMixer(int entry);
  void ChooseRecording(bool recording);
  void ChooseRole(int role);
  void TurnPage(int delta);

  int StripCount() const { return static_cast<int>(strips_.size()); }
  CMixerStrip& Strip(int i) { return *strips_.at(i); }
  int page() const { return page_; }
  int currentRole() const { return role_; }

 private:
  void ApplyEntry(std::optional<bool> recording);
  void BuildStrips();
  void ShowStripPage(int page);
  void MarkRole(int role);
  void OnStripChosen(int strip);
  void OnStripMuted(int strip, bool mute);
  void OnStripScrolled(int strip, int position);

  QComboBox* mixers_;
  QRadioButton* playback_;
  QRadioButton* recording_;
  QTreeWidget* roles_;
  QPushButton* previous_;
  QPushButton* next_;
  std::vector<tagMIXERENTRY> entries_;
  LineAssignments assignments_;
  int role_ = 0;
  int entry_ = -1;
  int destination_ = -1;
  bool recordingInUse_ = false;
  int page_ = 0;
  CMixerDevice device_;
  std::vector<std::unique_ptr<CMixerStrip>> strips_;
};

}  // namespace setup::mixer
