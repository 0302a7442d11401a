#pragma once
// CGatekeepEx: the gatekeeper's login dialog. DoModal asks for a user ID
// and a password and checks them against the user store (AllUser of
// halvane.dat chooses it): 1 accepted (the USERINFO filled), 0 cancelled,
// 2 unknown user or wrong password (the caller decides on another try),
// -1 no account to check against. An empty or too long ID or password
// keeps the dialog open with a line saying so.
//
// Two looks. Given the caller's bitmap and rectangles (GatekeepRects) it is
// a frameless window cut from that bitmap: placed and sized as the window
// rectangle, the two edits and three buttons (OK, keyboard, cancel) at
// their rectangles, each button drawn with its normal image and, while held
// down, its pressed one; a button acts when the press began on it and ends
// on it; Enter is OK, Escape cancels; the keyboard button opens the
// desktop's on-screen keyboard below the window (closed again when the
// dialog ends). Without rectangles it is a plain form with OK and Cancel.

#include <QDialog>
#include <QImage>
#include <QRect>
#include <optional>

#include "common/gatekeep/user_info.h"

class QDialogButtonBox;
class QFormLayout;
class QLabel;
class QLineEdit;

namespace dvr::gatekeep {

// The thirteen rectangles of the skinned look, in the order the callers
// hand them over.
struct GatekeepRects {
  QRect window;  // the dialog's place and size, screen coordinates
  // In the dialog: the ID and password edits, the three buttons.
  QRect idEdit, passwordEdit, ok, keyboard, cancel;
  // In the bitmap: the dialog's background, then each button's pressed and
  // normal image.
  QRect background, okPressed, okNormal, keyboardPressed, keyboardNormal, cancelPressed, cancelNormal;
};

class CGatekeepEx : public QDialog {
 public:
  explicit CGatekeepEx(QWidget* parent = nullptr);
  ~CGatekeepEx() override;
  // The skinned look from `bitmap` and `rects` (kept for later calls).
  int DoModal(const QImage& bitmap, const GatekeepRects& rects, USERINFO* info);
  // The look given last; the plain form when none was.
  int DoModal(USERINFO* info);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  enum Button { kNoButton, kOk, kKeyboard, kCancel };
  void BuildPlainForm();
  void RemovePlainForm();
  void PlaceSkinned();
  Button ButtonAt(QPoint point) const;
  void OnOk();
  void OnCancel();
  void OpenKeyboard();
  void CloseKeyboard();

  QLineEdit* id_ = nullptr;
  QLineEdit* password_ = nullptr;
  QLabel* message_ = nullptr;
  QFormLayout* form_ = nullptr;
  QLabel* idCaption_ = nullptr;
  QLabel* passwordCaption_ = nullptr;
  QDialogButtonBox* buttons_ = nullptr;
  QImage bitmap_;
  std::optional<GatekeepRects> rects_;
  Button pressed_ = kNoButton;
  bool keyboardOpened_ = false;
  USERINFO info_{};
  int result_ = 0;
};

}  // namespace dvr::gatekeep
