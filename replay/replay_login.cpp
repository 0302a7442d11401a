/*
 * Logs a user in through a skinned, frameless dialog and hands the account's record back to the
 * caller. Enter in either field and the OK button all lead to accept(), which reads the user store
 * afresh for each attempt and closes the dialog only when the check gives no message. The buttons
 * are images painted from the skin, not widgets, so the mouse handlers find them by hit test.
 * RunReplayLogin chooses between an installed runner, no login when headless, and the modal
 * dialog.
 */
#include "replay/replay_login.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

#include <cstdio>

#include "common/config/config_file.h"
#include "common/config/login.h"
#include "common/config/system_section.h"
#include "common/onscreen_keyboard.h"
#include "common/shell/headless.h"
#include "platform/facekit/facekit.h"
#include "platform/win/message_box.h"

namespace replay {

using dvr::config::LoginText;

namespace {

enum LoginItem : int { kBackground = 63, kIdField = 64, kPasswordField = 65, kOk = 66, kKeyboard = 67, kCancel = 68 };

// Translates the shared check's codes into this program's skin text numbers. Codes not listed give
// 0, which accept() takes as nothing to report.
int ReplayTextOf(LoginText text) {
  switch (text) {
    case dvr::config::TEXT_EMPTY_ID: return 10;
    case dvr::config::TEXT_EMPTY_PASSWORD: return 11;
    case dvr::config::TEXT_ID_TOO_LONG: return 12;
    case dvr::config::TEXT_PASSWORD_TOO_LONG: return 13;
    case dvr::config::TEXT_WRONG_PASSWORD: return 14;
    case dvr::config::TEXT_NO_SUCH_USER: return 63;
    default: return 0;
  }
}

// A function-local static is built on first use, so a runner can be set at any point without
// depending on the order of static initialisation.
ReplayLoginRunner& Runner() {
  static ReplayLoginRunner runner;
  return runner;
}

}  // namespace

ReplayLoginOutcome CheckReplayLogin(const dvr::config::UserStore& store, std::string_view id,
                                    std::string_view password) {
  const dvr::config::LoginOutcome outcome = dvr::config::CheckLogin(store, id, password);
  ReplayLoginOutcome result{ReplayTextOf(outcome.text), std::nullopt};
  if (outcome.result == 1) result.record = outcome.record;
  return result;
}

dvr::config::UserStore ReplayUserStore() {
  return dvr::config::UserStore::ForAllUser(dvr::config::ReadAllUser(dvr::config::ConfigFile()));
}

std::optional<std::string> FindUserRecord(std::string_view name) {
  const dvr::config::UserStore store = ReplayUserStore();
  for (int i = 0, total = store.TotalUser(); i < total; ++i) {
    const std::optional<std::string> record = store.Record(i);
    // The name is what stands before the record's first comma, so "ann" matches "ann,..." but "an"
    // does not. Without a comma, find gives npos and the whole record is compared.
    if (record && std::string_view(*record).substr(0, record->find(',')) == name) return record;
  }
  return std::nullopt;
}

CReplayLoginDlg::CReplayLoginDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      idEdit_(new QLineEdit(this)),
      passwordEdit_(new QLineEdit(this)) {
  setObjectName("Login");
  // Each rectangle starts with a built-in value because the result of GetItemRect is not tested in
  // this constructor.
  QRect rect(0, 0, 360, 200);
  facekit::GetItemRect(kBackground, rect);
  setFixedSize(rect.size());
  QRect field(120, 50, 210, 24);
  facekit::GetItemRect(kIdField, field);
  idEdit_->setGeometry(field);
  field = QRect(120, 84, 210, 24);
  facekit::GetItemRect(kPasswordField, field);
  passwordEdit_->setGeometry(field);
  passwordEdit_->setEchoMode(QLineEdit::Password);
  connect(idEdit_, &QLineEdit::returnPressed, this, &CReplayLoginDlg::accept);
  connect(passwordEdit_, &QLineEdit::returnPressed, this, &CReplayLoginDlg::accept);
  QRect main(0, 0, 1024, 768);
  facekit::GetItemRect(1, main);
  // With the starting values the centre is (511, 383), and a dialog of 360 by 200 goes to (331,
  // 283).
  move(main.center() - QPoint(width() / 2, height() / 2));
}

void CReplayLoginDlg::accept() {
  const ReplayLoginOutcome outcome = CheckReplayLogin(ReplayUserStore(), idEdit_->text().toStdString(),
                                                      passwordEdit_->text().toStdString());
  if (outcome.text != 0) {
    win::MessageBox(facekit::GetText(outcome.text).value_or(""), "DVR Replay", win::MB_OK);
    // Leaving without QDialog::accept() keeps the dialog and the typed text in place for another
    // try.
    return;
  }
  record_ = outcome.record;
  dvr::ShowOnScreenKeyboard(0, 0, true);
  QDialog::accept();
}

int CReplayLoginDlg::ButtonAt(QPoint point) const {
  for (int button : {kOk, kKeyboard, kCancel}) {
    if (facekit::HitTest(button, point)) return button;
  }
  // 0 stands for no button, as it does in pressed_; the item numbers tested here start at 66.
  return 0;
}

void CReplayLoginDlg::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().window());
  const QImage skin = facekit::GetSkinBitmap(1);
  QRect source;
  if (!skin.isNull() && facekit::GetItemImageRect(kBackground, 2, source)) painter.drawImage(QPoint(), skin, source);
  for (int button : {kOk, kKeyboard, kCancel}) {
    QRect placement;
    // The held button is drawn from image 1, the others from image 2; one without a placement or
    // an image is skipped.
    if (facekit::GetItemRect(button, placement) &&
        facekit::GetItemImageRect(button, pressed_ == button ? 1 : 2, source)) {
      painter.drawImage(placement.topLeft(), skin, source);
    }
  }
}

void CReplayLoginDlg::mousePressEvent(QMouseEvent* event) {
  pressed_ = ButtonAt(event->position().toPoint());
  update();
}

void CReplayLoginDlg::mouseReleaseEvent(QMouseEvent* event) {
  const int held = pressed_;
  // Cleared before the action runs, so a repaint while accept() shows its message draws the button
  // released.
  pressed_ = 0;
  update();
  // A click counts only when it ends on the button where it began; sliding off before letting go
  // cancels it.
  if (held == 0 || ButtonAt(event->position().toPoint()) != held) return;
  if (held == kOk) accept();
  if (held == kCancel) reject();
  if (held == kKeyboard) {
    const QRect frame = frameGeometry();
    // bottom() is the last row inside the frame, so adding 11 leaves ten rows free: a frame ending
    // at row 482 gives 493.
    dvr::ShowOnScreenKeyboard(frame.left(), frame.bottom() + 11, false);
  }
}

std::optional<std::string> RunReplayLogin(QWidget* parent) {
  CReplayLoginDlg dialog(parent);
  // The runner comes before the headless test, so it works without a display; it gets a dialog
  // that is built but not shown.
  if (Runner()) return Runner()(dialog);
  if (shell::IsHeadless()) {
    std::fprintf(stderr, "Replay: no display to show the login dialog on: no login\n");
    return std::nullopt;
  }
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.record();
}

void SetReplayLoginRunner(ReplayLoginRunner runner) { Runner() = std::move(runner); }

}  // namespace replay
