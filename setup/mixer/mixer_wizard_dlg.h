#pragma once
// CMixerWizardDlg: "Ustawienia Miksera Audio", three pages: the sound
// device, the line of each audio role, and the finish page whose Save
// writes AudioCtrl.ini.

#include <QDialog>

class QLabel;
class QPushButton;

namespace setup::mixer {

class CDevicePage;
class CMixerLinesPage;

class CMixerWizardDlg : public QDialog {
 public:
  explicit CMixerWizardDlg(QWidget* parent = nullptr);
  ~CMixerWizardDlg() override;

  void Next();
  void Back();
  // Saves the chosen device's assignments and closes; false when the file
  // cannot be written (said in a message).
  bool Save();
  // Asks "Are you sure you want to exit?"; Yes closes.
  void reject() override;

  int page() const { return page_; }
  CDevicePage* devicePage() const { return devicePage_; }
  CMixerLinesPage* linesPage() const { return linesPage_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void Enter(int page);

  int page_ = 0;
  QLabel* title_;
  QLabel* subtitle_;
  QLabel* finishText_;
  CDevicePage* devicePage_;
  CMixerLinesPage* linesPage_;
  QWidget* finishPage_;
  QPushButton* back_;
  QPushButton* next_;
  QPushButton* save_;
};

}  // namespace setup::mixer
