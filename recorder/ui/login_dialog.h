#pragma once
// CLoginDlg: the recorder's login dialog, drawn from the skin (background
// 117, ID field 118, password field 119, buttons 120 OK, 121 keyboard,
// 122 cancel). The typed ID and password are checked by
// dvr::config::CheckLogin against the user store that AllUser names; the
// dialog never writes to the store.
//
// Results: 1 an operator logged in (GetRecord gives the whole record of that
// user), 2 no login (cancelled, wrong password or no such user). Empty or
// too long entries show their message and keep the dialog open.
//
// An outside keypad drives the dialog through KeypadKey: a virtual-key code,
// 13 runs OK, 0 clears the field the keypad aims at: the field the operator
// last put the focus on, the password field until then; kept from one dialog
// to the next.

#include <QDialog>
#include <functional>
#include <optional>
#include <string>

class QLineEdit;

namespace recorder {

// Skin items of the dialog.
enum LoginSkinItem : int {
  kLoginBackground = 117,
  kLoginIdField = 118,
  kLoginPasswordField = 119,
  kLoginOk = 120,
  kLoginKeyboard = 121,
  kLoginCancel = 122,
};

inline constexpr int kLoginResultOk = 1;
inline constexpr int kLoginResultNone = 2;

// A key of the keypad as the focused field receives it.
struct KeypadKeyPress {
  int qtKey = 0;
  bool keypad = false;  // from the number block
  std::string text;     // the character it types; empty for editing keys
};

// The key press of a virtual-key code: digits, letters (typed as small
// letters, as without Shift), the number block, Backspace, Delete, Left,
// Right, Home and End; nullopt for any other code.
std::optional<KeypadKeyPress> KeyOfVirtualKey(int virtualKey);

class CLoginDlg : public QDialog {
 public:
  CLoginDlg(QWidget* parent, int allUser);
  ~CLoginDlg() override;

  // The record of the user logged in; empty unless the result is 1.
  const std::string& GetRecord() const { return record_; }

  QLineEdit& idEdit() const { return *idEdit_; }
  QLineEdit& passwordEdit() const { return *passwordEdit_; }
  // The skin button held down, 0 for none.
  int pressedButton() const { return pressed_; }

  // The action of a released skin button: OK, keyboard or cancel.
  void ActOnButton(int button);
  // The keypad's message (key 13 OK, 0 clear, else a key for the field).
  void KeypadKey(int key);

  // OK: checks the typed ID and password; ends the dialog with 1 or 2, or
  // shows why the entries cannot be checked and stays open.
  void accept() override;
  // Cancel: result 2.
  void reject() override;
  void setVisible(bool visible) override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void PlaceOnMainScreen();
  void OpenKeyboard();
  void CloseKeyboard();
  QLineEdit* KeypadTarget() const;
  int ButtonAt(QPoint point) const;

  int allUser_;
  std::string record_;
  QLineEdit* idEdit_;
  QLineEdit* passwordEdit_;
  int pressed_ = 0;
  std::optional<QPoint> dragOffset_;
  bool keyboardOpened_ = false;
  bool opening_ = false;
};

// Runs the dialog modally and gives its result. With a display this is the
// dialog's own event loop; without one nobody can type, so the dialog is
// answered at once with 2 (and a logged line). A runner set here takes its
// place (tests fill the fields and press OK through it); an empty function
// restores the default.
using LoginDialogRunner = std::function<int(CLoginDlg& dialog)>;
int RunLoginDialog(CLoginDlg& dialog);
void SetLoginDialogRunner(LoginDialogRunner runner);

}  // namespace recorder
