/*
 * Runs a modal login in one of two looks and returns the verdict as a number. The constructor
 * makes the two edits and the message label that both looks share; DoModal then lays them out in a
 * form or places them over the caller's bitmap, where the buttons are painted areas and not
 * widgets. OnOk checks the typed text and leaves the window open while the check has no result.
 * The verdict travels in result_ and the account in info_, since accept() is also used for a retry
 * or an error.
 */
#include "common/gatekeep/dialog/gatekeep_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "common/config/config_file.h"
#include "common/config/system_section.h"
#include "common/gatekeep/gatekeep_login.h"
#include "common/onscreen_keyboard.h"

namespace dvr::gatekeep {
namespace {

constexpr int kKeyboardGap = 10;

// A text without a line of its own gives "", which blanks the message label.
const char* TextOf(dvr::config::LoginText text) {
  switch (text) {
    case dvr::config::TEXT_EMPTY_ID: return "Enter the user ID.";
    case dvr::config::TEXT_EMPTY_PASSWORD: return "Enter the password.";
    case dvr::config::TEXT_ID_TOO_LONG: return "The user ID is too long.";
    case dvr::config::TEXT_PASSWORD_TOO_LONG: return "The password is too long.";
    default: return "";
  }
}

// The skinned look's message line: the band between the password edit and
// the buttons, as wide as the buttons together.
QRect MessageBand(const GatekeepRects& r) {
  // With the password edit at y 36 to 55 and buttons spanning x 5 to 154 from y 70, the band is x
  // 5, y 56, 150 wide and 14 high. Buttons placed higher than the edit's end give height 0, not a
  // negative one.
  const QRect buttons = r.ok.united(r.keyboard).united(r.cancel);
  const int top = r.passwordEdit.bottom() + 1;
  return QRect(buttons.left(), top, buttons.width(), std::max(buttons.top() - top, 0));
}

}  // namespace

CGatekeepEx::CGatekeepEx(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Login");
  id_ = new QLineEdit(this);
  password_ = new QLineEdit(this);
  password_->setEchoMode(QLineEdit::Password);
  // One character more than the limit can be typed, so an overlong entry reaches the check instead
  // of being silently cut to a valid length.
  id_->setMaxLength(int(dvr::config::kMaxLoginLength) + 1);
  password_->setMaxLength(int(dvr::config::kMaxLoginLength) + 1);
  message_ = new QLabel(this);
}

CGatekeepEx::~CGatekeepEx() { CloseKeyboard(); }

void CGatekeepEx::BuildPlainForm() {
  form_ = new QFormLayout(this);
  idCaption_ = new QLabel("User ID", this);
  passwordCaption_ = new QLabel("Password", this);
  form_->addRow(idCaption_, id_);
  form_->addRow(passwordCaption_, password_);
  form_->addRow(message_);
  buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  form_->addRow(buttons_);
  QObject::connect(buttons_, &QDialogButtonBox::accepted, this, [this] { OnOk(); });
  QObject::connect(buttons_, &QDialogButtonBox::rejected, this, [this] { OnCancel(); });
}

// Deleting the layout leaves its widgets alive, so the edits and the message label stay for the
// skinned look. The pointers are cleared because DoModal tests form_ and a second call deletes
// them again.
void CGatekeepEx::RemovePlainForm() {
  delete form_;
  delete idCaption_;
  delete passwordCaption_;
  delete buttons_;
  form_ = nullptr;
  idCaption_ = passwordCaption_ = nullptr;
  buttons_ = nullptr;
}

void CGatekeepEx::PlaceSkinned() {
  const GatekeepRects& r = *rects_;
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  setFixedSize(r.window.size());
  move(r.window.topLeft());
  id_->setGeometry(r.idEdit);
  password_->setGeometry(r.passwordEdit);
  const QRect band = MessageBand(r);
  message_->setGeometry(band);
  message_->setAlignment(Qt::AlignCenter);
  message_->setWordWrap(true);
  // Readable on the background under it.
  const QPoint under = r.background.topLeft() + band.center();
  // The band's centre is shifted into bitmap coordinates. A background of (40, 80, 160) has
  // lightness (160 + 40) / 2 = 100, below 128, so the text turns white. A null bitmap or a point
  // outside it keeps the palette as it was.
  if (bitmap_.valid(under)) {
    QPalette colours = message_->palette();
    colours.setColor(QPalette::WindowText, bitmap_.pixelColor(under).lightness() < 128 ? Qt::white : Qt::black);
    message_->setPalette(colours);
  }
  id_->setFocus();
}

void CGatekeepEx::paintEvent(QPaintEvent* event) {
  if (!rects_) return QDialog::paintEvent(event);
  const GatekeepRects& r = *rects_;
  QPainter painter(this);
  painter.fillRect(rect(), palette().window());
  if (bitmap_.isNull()) return;
  painter.drawImage(rect(), bitmap_, r.background);
  const auto drawButton = [&](Button button, const QRect& place, const QRect& pressed, const QRect& normal) {
    painter.drawImage(place, bitmap_, pressed_ == button ? pressed : normal);
  };
  drawButton(kOk, r.ok, r.okPressed, r.okNormal);
  drawButton(kKeyboard, r.keyboard, r.keyboardPressed, r.keyboardNormal);
  drawButton(kCancel, r.cancel, r.cancelPressed, r.cancelNormal);
}

// Without rectangles this finds no button, which keeps the mouse handlers inert in the plain form.
// Where rectangles overlap, the earlier test wins.
CGatekeepEx::Button CGatekeepEx::ButtonAt(QPoint point) const {
  if (!rects_) return kNoButton;
  if (rects_->ok.contains(point)) return kOk;
  if (rects_->keyboard.contains(point)) return kKeyboard;
  if (rects_->cancel.contains(point)) return kCancel;
  return kNoButton;
}

void CGatekeepEx::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QDialog::mousePressEvent(event);
  pressed_ = ButtonAt(event->position().toPoint());
  update();
}

void CGatekeepEx::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QDialog::mouseReleaseEvent(event);
  // The press is cleared before the action runs, so a dialog that stays open after OnOk is drawn
  // with its button released.
  const Button held = pressed_;
  pressed_ = kNoButton;
  update();
  if (held == kNoButton || ButtonAt(event->position().toPoint()) != held) return;
  if (held == kOk) OnOk();
  else if (held == kKeyboard) OpenKeyboard();
  else OnCancel();
}

void CGatekeepEx::keyPressEvent(QKeyEvent* event) {
  // The skinned look has no push button for QDialog to trigger on Enter. Escape goes on to
  // QDialog, which rejects without passing through OnCancel.
  if (rects_ && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) return OnOk();
  QDialog::keyPressEvent(event);
}

void CGatekeepEx::OpenKeyboard() {
  const QRect frame = frameGeometry();
  // bottom() is the last row inside the frame, hence the + 1: a frame ending at row 139 puts the
  // keyboard at 150. A failed call leaves the flag alone, so a keyboard opened earlier still gets
  // closed.
  if (ShowOnScreenKeyboard(frame.left(), frame.bottom() + 1 + kKeyboardGap, false)) keyboardOpened_ = true;
}

void CGatekeepEx::CloseKeyboard() {
  if (!keyboardOpened_) return;
  ShowOnScreenKeyboard(0, 0, true);
  keyboardOpened_ = false;
}

void CGatekeepEx::OnOk() {
  // The store is chosen and opened anew on each attempt.
  const auto store = dvr::config::UserStore::ForAllUser(dvr::config::ReadAllUser(dvr::config::ConfigFile()));
  const GatekeepStep step = CheckGatekeepLogin(store, id_->text().toStdString(),
                                               password_->text().toStdString(), &info_);
  if (!step.result) {
    message_->setText(TextOf(step.text));
    return;
  }
  result_ = *step.result;
  accept();
}

void CGatekeepEx::OnCancel() {
  result_ = kLoginCancelled;
  reject();
}

int CGatekeepEx::DoModal(const QImage& bitmap, const GatekeepRects& rects, USERINFO* info) {
  // The form's layout must go first, or it would keep moving the edits away from their rectangles.
  RemovePlainForm();
  bitmap_ = bitmap;
  rects_ = rects;
  PlaceSkinned();
  return DoModal(info);
}

int CGatekeepEx::DoModal(USERINFO* info) {
  if (!rects_ && !form_) BuildPlainForm();
  // Cancelled is preset because Escape ends exec() without setting result_. Text left in the edits
  // is not cleared between calls.
  result_ = kLoginCancelled;
  info_ = USERINFO{};
  pressed_ = kNoButton;
  exec();
  CloseKeyboard();
  // The caller's record is written on acceptance alone; `info` may be null.
  if (result_ == kLoginAccepted && info) *info = info_;
  return result_;
}

}  // namespace dvr::gatekeep
