#pragma once
// CGoToTimeDlg: the go-to-time dialog. The year in a numeric spin edit
// (skin item 113), month, day, hour, minute, second and camera in skinned
// combo boxes (items 114-119); OK (item 120) jumps the main window to that
// time of that camera, cancel (item 121) closes. The dialog paints item 112
// and hit-tests its two buttons itself.

#include <QDialog>
#include <QImage>
#include <array>
#include <memory>

#include "replay/go_to_time.h"
#include "replay/ui/dialog_buttons.h"
#include "skinctl/num_spin_edit.h"
#include "skinctl/skin_combo_box.h"
#include "skinctl/skin_ctrl_builder.h"

namespace replay {

class CReplayDlg;

enum GoToItem : int {
  kItemGoToBack = 112, kItemGoToYear = 113, kItemGoToFirstCombo = 114, kItemGoToOk = 120, kItemGoToCancel = 121,
};

class CGoToTimeDlg : public QDialog {
 public:
  CGoToTimeDlg(CReplayDlg& main, QWidget* parent);
  ~CGoToTimeDlg() override;

  // The entries shown; the jump of OK.
  GoToEntries Entries() const;
  void SetEntries(const GoToEntries& entries);
  void OnOK();
  int pressed() const { return buttons_.pressed(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  enum Combo : int { kMonth, kDay, kHour, kMinute, kSecond, kCamera, kCombos };
  CReplayDlg& main_;
  QImage skin_;
  skinctl::CSkinCtrlBuilder builder_;
  skinctl::CNumSpinEdit year_;
  std::array<std::unique_ptr<skinctl::CSkinComboBox>, kCombos> combos_;
  CDialogButtons buttons_{kItemGoToOk, kItemGoToCancel};
};

}  // namespace replay
