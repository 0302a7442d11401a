#pragma once
// CPeriodDlg: the period-and-camera dialog of the day view, drawn from the
// backup skin (item 16 the panel, 17 accept, 18 cancel). Ten numeric spin
// edits with value ranges give the from and to year, month, day, hour and
// minute (items 19-28), 32 check boxes the cameras (items 29-60). Accept
// hands back two period points with the same camera flags; Escape or
// cancel closes without a selection; Enter does nothing.

#include <QDialog>
#include <QImage>
#include <array>

#include "archiver/app/record_tree_model.h"
#include "skinctl/num_spin_edit.h"
#include "skinctl/skin_button.h"

namespace archiver {

class CPeriodDlg : public QDialog {
 public:
  enum Item : int { kPanel = 16, kAccept = 17, kCancel = 18, kFirstField = 19, kFirstCamera = 29 };
  enum Field : int { kFromYear, kFromMonth, kFromDay, kFromHour, kFromMinute,
                     kToYear, kToMonth, kToDay, kToHour, kToMinute, kFields };
  static constexpr int kCameras = 32;

  // `today` gives the start values of the dates.
  CPeriodDlg(QWidget* parent, int year, int month, int day);

  // The dialog's values as the two ends of the period.
  void Selection(tagPERIOD_POINT& from, tagPERIOD_POINT& to) const;
  skinctl::CNumSpinEdit& field(Field f) { return fields_[size_t(f)]; }
  skinctl::CSkinButton& camera(int index) { return cameras_[size_t(index)]; }
  int pressed() const { return pressed_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QImage skin_;
  std::array<skinctl::CNumSpinEdit, kFields> fields_;
  std::array<skinctl::CSkinButton, kCameras> cameras_;
  int pressed_ = -1;
};

}  // namespace archiver
