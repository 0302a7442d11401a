#pragma once
// CAlertDlg: the recorder's modeless alert ("DVR"): the disk, date and
// database warnings with their answers. Its first button continues (kind 0)
// or, for the date warning (kind 1), restarts the warning period; the second
// exits the program (kind 2). The captions are skin texts 36 or 37 and 35.
// User-interface thread.

#include <functional>
#include <string>

#include <QDialog>

class QLabel;
class QPushButton;

namespace recorder {

class CAlertDlg : public QDialog {
 public:
  static constexpr int kAnswerContinue = 0;
  static constexpr int kAnswerRestartPeriod = 1;
  static constexpr int kAnswerExit = 2;

  // `answered` gets the answer's kind (0, 1 or 2).
  CAlertDlg(QWidget* parent, std::function<void(int kind)> answered);

  // Shows the text with the captions of the kind (1: the date warning).
  void ShowAlert(const std::string& text, int kind);
  int kind() const { return kind_; }
  std::string text() const;
  // The operator's answer, as a click on the button would give it.
  void Answer(int kind);
  QPushButton& continueButton() { return *continue_; }
  QPushButton& exitButton() { return *exit_; }

 protected:
  // The close box answers nothing: the alert stays until it is answered.
  void reject() override {}

 private:
  std::function<void(int)> answered_;
  QLabel* text_;
  QPushButton* continue_;
  QPushButton* exit_;
  int kind_ = 0;
};

}  // namespace recorder
