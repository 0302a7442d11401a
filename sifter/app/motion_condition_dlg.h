#pragma once
// CMotionConditionDlg: the Motion tab's panel: the range (from and to,
// date and time), the camera ("CAM n" for the cameras the mask allows) and
// the Sensitivity and Rate of the motion test (0..100, each with a slider
// that writes its position into the edit).

#include <QLineEdit>
#include <QWidget>
#include <optional>
#include <string>
#include <vector>

#include "sifter/app/panel_parts.h"

namespace sifter::app {

class CMotionConditionDlg : public QWidget {
 public:
  explicit CMotionConditionDlg(QWidget* parent = nullptr);

  // Both pickers at the start time, the to-time at the end of its hour.
  void Fill(const win::SYSTEMTIME& start, const std::vector<int>& cameras, int camera);
  // From with its second and millisecond 0, to with millisecond 999.
  void GetRange(win::SYSTEMTIME& start, win::SYSTEMTIME& end) const { range_.GetRange(start, end, 999); }
  std::optional<int> GetCamera() const { return range_.GetCamera(); }
  std::string sensitivityText() const { return sensitivity_->text().toStdString(); }
  std::string rateText() const { return rate_->text().toStdString(); }
  void FocusSensitivity() { sensitivity_->setFocus(); }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QLineEdit* PercentRow(QGridLayout* grid, int row, int text, const char* name);

  RangeRows range_;
  QLineEdit* sensitivity_;
  QLineEdit* rate_;
};

}  // namespace sifter::app
