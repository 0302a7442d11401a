/*
 * Shows a frameless login window painted from the skin, checks the ID and password against the
 * user store and ends with a result number. RunLoginDialog is the way in: it uses a replacement
 * runner if one is set, else runs the dialog modally. accept stores the user's record just before
 * it ends the dialog with kLoginResultOk, so the record belongs to that result alone. Keypad keys
 * enter through KeypadKey and go to the field remembered in g_keypadField, which eventFilter
 * updates and which outlasts the single dialog.
 */
#include "recorder/ui/login_dialog.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

#include <cstdio>

#include "common/config/login.h"
#include "common/config/user_store.h"
#include "common/onscreen_keyboard.h"
#include "platform/facekit/facekit.h"
#include "common/shell/headless.h"
#include "platform/win/message_box.h"
#include "recorder/skin_text.h"

using dvr::ShowOnScreenKeyboard;

namespace recorder {

namespace {

constexpr int kMainScreen = 1;
constexpr int kKeyboardGap = 10;
constexpr QSize kFallbackSize(360, 200);

// The field the keypad types into; the same for every login of the program.
enum class KeypadField { kId, kPassword };
// Starts at the password, so keypad digits go there until the operator picks the ID field.
KeypadField g_keypadField = KeypadField::kPassword;

// The static is built on first use, so a runner can be set at any point of the program's start.
// While it is empty, the real dialog is used.
LoginDialogRunner& Runner() {
  static LoginDialogRunner runner;
  return runner;
}

QRect ItemPlacement(int item, const QRect& fallback) {
  QRect placement;
  return facekit::GetItemRect(item, placement) ? placement : fallback;
}

}  // namespace

// Turns a Windows virtual key code into the Qt key and the text it types. Letters come out in
// lower case: 0x42 gives Key_B with "b". The number block keeps its own flag: 0x65 gives Key_5
// with "5" and keypad set. A code without an entry gives nullopt, and KeypadKey then drops it.
std::optional<KeypadKeyPress> KeyOfVirtualKey(int vk) {
  if (vk >= '0' && vk <= '9') return KeypadKeyPress{Qt::Key_0 + (vk - '0'), false, {char(vk)}};
  if (vk >= 'A' && vk <= 'Z') {
    return KeypadKeyPress{Qt::Key_A + (vk - 'A'), false, {char('a' + (vk - 'A'))}};
  }
  if (vk >= 0x60 && vk <= 0x69) {  // the number block
    return KeypadKeyPress{Qt::Key_0 + (vk - 0x60), true, {char('0' + (vk - 0x60))}};
  }
  switch (vk) {
    case 0x08: return KeypadKeyPress{Qt::Key_Backspace, false, {}};
    case 0x23: return KeypadKeyPress{Qt::Key_End, false, {}};
    case 0x24: return KeypadKeyPress{Qt::Key_Home, false, {}};
    case 0x25: return KeypadKeyPress{Qt::Key_Left, false, {}};
    case 0x27: return KeypadKeyPress{Qt::Key_Right, false, {}};
    case 0x2E: return KeypadKeyPress{Qt::Key_Delete, false, {}};
    default: return std::nullopt;
  }
}

CLoginDlg::CLoginDlg(QWidget* parent, int allUser)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      allUser_(allUser),
      idEdit_(new QLineEdit(this)),
      passwordEdit_(new QLineEdit(this)) {
  setObjectName("Login");
  setWindowTitle("Login");
  QRect background;
  setFixedSize(facekit::GetLoginImageRect(kLoginBackground, 0, background) ? background.size()
                                                                           : kFallbackSize);
  idEdit_->setObjectName("UserId");
  passwordEdit_->setObjectName("Password");
  passwordEdit_->setEchoMode(QLineEdit::Password);
  idEdit_->setGeometry(ItemPlacement(kLoginIdField, QRect(120, 50, 210, 24)));
  passwordEdit_->setGeometry(ItemPlacement(kLoginPasswordField, QRect(120, 84, 210, 24)));
  for (QLineEdit* edit : {idEdit_, passwordEdit_}) {
    // The filter lets eventFilter see which field takes the focus. Enter in either field does the
    // same as the OK button.
    edit->installEventFilter(this);
    connect(edit, &QLineEdit::returnPressed, this, &CLoginDlg::accept);
  }
  idEdit_->setFocus();
  PlaceOnMainScreen();
}

CLoginDlg::~CLoginDlg() = default;

// Centres the dialog on the skin's main screen item, measured from the parent window's corner: a
// screen 1024 wide and a dialog 360 wide give an offset of 332. If the skin has no such item, the
// dialog's own size stands in and the offset is 0.
void CLoginDlg::PlaceOnMainScreen() {
  QPoint origin;
  QSize screen = ItemPlacement(kMainScreen, QRect(QPoint(), size())).size();
  if (parentWidget() != nullptr) origin = parentWidget()->window()->mapToGlobal(QPoint());
  move(origin + QPoint((screen.width() - width()) / 2, (screen.height() - height()) / 2));
}

void CLoginDlg::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QImage skin = facekit::GetLoginBitmap();
  QRect source;
  // Without a usable skin a plain background is painted and no buttons; the two edit fields are
  // child widgets and still appear.
  if (skin.isNull() || !facekit::GetLoginImageRect(kLoginBackground, 0, source)) {
    painter.fillRect(rect(), palette().window());
    return;
  }
  painter.drawImage(QPoint(), skin, source);
  for (int button : {kLoginOk, kLoginKeyboard, kLoginCancel}) {
    QRect placement;
    if (facekit::GetItemRect(button, placement) &&
        facekit::GetLoginImageRect(button, pressed_ == button ? 1 : 0, source)) {
      painter.drawImage(placement.topLeft(), skin, source);
    }
  }
}

int CLoginDlg::ButtonAt(QPoint point) const {
  for (int button : {kLoginOk, kLoginKeyboard, kLoginCancel}) {
    if (facekit::HitTest(button, point)) return button;
  }
  return 0;
}

void CLoginDlg::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  pressed_ = ButtonAt(event->position().toPoint());
  if (pressed_ != 0) {
    update();
  } else {
    // A press beside the buttons starts a drag, as the window has no title bar to move it by.
    // Keeping the pointer's distance from the window's corner stops the window from jumping on the
    // first move.
    dragOffset_ = event->globalPosition().toPoint() - pos();
  }
}

void CLoginDlg::mouseMoveEvent(QMouseEvent* event) {
  if (dragOffset_) move(event->globalPosition().toPoint() - *dragOffset_);
}

void CLoginDlg::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  dragOffset_.reset();
  const int held = pressed_;
  // The button is let go before it acts, because accept may wait on a message box and the held
  // look would otherwise remain behind it.
  pressed_ = 0;
  update();
  // A button acts when the press began on it and ends on it.
  if (held != 0 && ButtonAt(event->position().toPoint()) == held) ActOnButton(held);
}

void CLoginDlg::ActOnButton(int button) {
  switch (button) {
    case kLoginOk:
      accept();
      break;
    case kLoginKeyboard:
      OpenKeyboard();
      break;
    case kLoginCancel:
      reject();
      break;
    default:
      break;
  }
}

void CLoginDlg::setVisible(bool visible) {
  // Set only around the base call, so that eventFilter can tell the focus given on opening from
  // the operator's choice.
  opening_ = visible;
  QDialog::setVisible(visible);
  opening_ = false;
}

// The keypad follows the field the operator chose (a click, Tab, a
// shortcut); the focus the dialog gives itself when it opens (announced as
// a Tab) does not count.
bool CLoginDlg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn && !opening_) {
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    // A plain setFocus(), such as the one in KeypadKey, carries another reason and so leaves the
    // keypad's field unchanged.
    if (reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason ||
        reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason) {
      if (watched == idEdit_) g_keypadField = KeypadField::kId;
      if (watched == passwordEdit_) g_keypadField = KeypadField::kPassword;
    }
  }
  return QDialog::eventFilter(watched, event);
}

QLineEdit* CLoginDlg::KeypadTarget() const {
  return g_keypadField == KeypadField::kId ? idEdit_ : passwordEdit_;
}

// Key 13 submits the entries and 0 empties the field; other codes are translated by
// KeyOfVirtualKey. They are sent to the field as a key press and release, so the line edit applies
// its own cursor and selection handling as for typed keys.
void CLoginDlg::KeypadKey(int key) {
  QLineEdit* target = KeypadTarget();
  target->setFocus();
  if (key == 13) {
    accept();
  } else if (key == 0) {
    target->clear();
  } else if (const std::optional<KeypadKeyPress> press = KeyOfVirtualKey(key)) {
    const Qt::KeyboardModifiers modifiers = press->keypad ? Qt::KeypadModifier : Qt::NoModifier;
    const QString text = QString::fromStdString(press->text);
    QKeyEvent down(QEvent::KeyPress, press->qtKey, modifiers, text);
    QApplication::sendEvent(target, &down);
    QKeyEvent up(QEvent::KeyRelease, press->qtKey, modifiers, text);
    QApplication::sendEvent(target, &up);
  }
}

void CLoginDlg::OpenKeyboard() {
  const QRect frame = frameGeometry();
  // bottom() is the last row inside the frame, hence the + 1: a frame ending at row 299 puts the
  // keyboard at 310, in line with the dialog's left edge.
  if (ShowOnScreenKeyboard(frame.left(), frame.bottom() + 1 + kKeyboardGap, false)) {
    keyboardOpened_ = true;
  }
}

void CLoginDlg::CloseKeyboard() {
  // Closes only a keyboard that this dialog opened itself.
  if (!keyboardOpened_) return;
  ShowOnScreenKeyboard(0, 0, true);
  keyboardOpened_ = false;
}

// A message and a result are handled separately: the text is shown first, then the result decides.
// 0 keeps the dialog open, kLoginResultOk stores the record and closes the keyboard, and any other
// result ends the dialog without a record.
void CLoginDlg::accept() {
  const dvr::config::LoginOutcome outcome =
      dvr::config::CheckLogin(dvr::config::UserStore::ForRecorder(allUser_),
                              idEdit_->text().toStdString(), passwordEdit_->text().toStdString());
  if (outcome.text != dvr::config::TEXT_NONE) {
    // Above the dialog, which stays on top.
    win::MessageBox(GetSkinText(outcome.text), "DVR",
                    win::MB_OK | win::MB_ICONINFORMATION | win::MB_TOPMOST);
  }
  if (outcome.result == 0) return;  // the entries cannot be checked: the dialog stays
  if (outcome.result == kLoginResultOk) {
    record_ = outcome.record;
    CloseKeyboard();
  }
  done(outcome.result);
}

// QDialog calls this for the Escape key too, so that ends in the same result as Cancel.
void CLoginDlg::reject() { done(kLoginResultNone); }

int RunLoginDialog(CLoginDlg& dialog) {
  // The replacement is tried before the display check, so it also works on a machine without a
  // display. Without one, a modal dialog would wait for an answer nobody can give, so the call
  // returns at once with no login.
  if (Runner()) return Runner()(dialog);
  if (shell::IsHeadless()) {
    std::fprintf(stderr, "Recorder: no display to show the login dialog on: no login\n");
    return kLoginResultNone;
  }
  return dialog.exec();
}

void SetLoginDialogRunner(LoginDialogRunner runner) { Runner() = std::move(runner); }

}  // namespace recorder
