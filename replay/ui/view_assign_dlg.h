#pragma once
// CViewAssignDlg: which camera each view of a 2 x 2 or 3 x 3 split shows.
// A view's button opens a menu of the installed cameras ("KAM %02d");
// giving a view a camera swaps it with the view that showed that camera.
// OK (skin item 99) refuses a table whose shown views repeat a camera and
// otherwise hands the table to the display; cancel (100) closes, reset
// (180) gives view i camera i.

#include <QDialog>
#include <QImage>
#include <QMenu>
#include <memory>
#include <optional>
#include <vector>

#include "replay/display_layout.h"
#include "replay/ui/dialog_buttons.h"
#include "skinctl/skin_button.h"

namespace replay {

class CReplayDlg;
class CDisplayManager;

enum ViewAssignItem : int {
  kItemAssignBack = 97, kItemAssignOk = 99, kItemAssignCancel = 100, kItemAssignReset = 180,
  kItemAssignButtons4 = 107, kItemAssignButtons9 = 108, kItemAssignFont = 109, kItemAssignGrid4 = 110,
  kItemAssignGrid9 = 111,
};

class CViewAssignDlg : public QDialog {
 public:
  CViewAssignDlg(CReplayDlg& main, CDisplayManager& display, QWidget* parent);
  ~CViewAssignDlg() override;

  // A camera chosen for a view in the menu.
  void Choose(int view, int camera);
  // The OK button: false (with the message) when a camera is shown twice.
  bool OnOK();
  void Reset();
  const CameraOrder& table() const { return table_; }
  int viewCount() const { return views_; }
  QMenu& menu() { return menu_; }
  skinctl::CSkinButton* viewButton(int view) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void BuildButtons();
  void ShowCameras();

  CReplayDlg& main_;
  CDisplayManager& display_;
  CameraOrder table_{};
  int views_ = 0;
  QImage skin_;
  QMenu menu_;
  std::vector<std::unique_ptr<skinctl::CSkinButton>> buttons_;
  int menuView_ = -1;
  CDialogButtons skinButtons_{kItemAssignOk, kItemAssignCancel, kItemAssignReset};
  std::optional<QPoint> dragOffset_;
};

}  // namespace replay
