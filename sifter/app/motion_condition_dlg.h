#pragma once
// CMotionConditionDlg: the Motion tab's panel: the range (from and to,
// date and time), the camera ("CAM n" for the cameras the mask allows) and
// the Sensitivity and Rate of the motion test (0..100, each with a slider
// that writes its position into the edit).

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLineEdit>
#include <QSlider>
#include <QTimeEdit>
#include <QWidget>
#include <optional>
#include <vector>

#include "platform/win/systime.h"

namespace sifter::app {

// A panel's date and time pickers and the values they hold.
win::SYSTEMTIME PickedTime(const QDateEdit& date, const QTimeEdit& time, int milliseconds);
void SetPickers(QDateEdit& date, QTimeEdit& time, const win::SYSTEMTIME& value);

// A camera list: "CAM n" (1-based) for each camera, its data the 0-based
// number; `selected` chosen when listed.
void FillCameraList(QComboBox& list, const std::vector<int>& cameras, int selected);

// Swallows the keys a panel must not pass to the dialog (Break, Enter,
// Pause, Escape); true when it did.
bool SwallowPanelKey(QKeyEvent* event);

class CMotionConditionDlg : public QWidget {
 public:
  explicit CMotionConditionDlg(QWidget* parent = nullptr);

  // Both pickers at the start time, the to-time at the end of its hour.
  void Fill(const win::SYSTEMTIME& start, const std::vector<int>& cameras, int camera);
  // From with its second and millisecond 0, to with millisecond 999.
  void GetRange(win::SYSTEMTIME& start, win::SYSTEMTIME& end) const;
  std::optional<int> GetCamera() const;
  std::string sensitivityText() const { return sensitivity_->text().toStdString(); }
  std::string rateText() const { return rate_->text().toStdString(); }
  void FocusSensitivity() { sensitivity_->setFocus(); }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QLineEdit* PercentRow(QGridLayout* grid, int row, int text, const char* name);

  QDateEdit* fromDate_;
  QTimeEdit* fromTime_;
  QDateEdit* toDate_;
  QTimeEdit* toTime_;
  QComboBox* camera_;
  QLineEdit* sensitivity_;
  QLineEdit* rate_;
};

}  // namespace sifter::app
