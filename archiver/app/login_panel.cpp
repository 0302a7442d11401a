/*
 * Collects the login's rectangles from the skin in two steps: first where the items stand, then
 * where their pictures lie in the bitmap. A missing placement ends the work before anything is
 * moved.
 */
#include "archiver/app/login_panel.h"

#include "platform/facekit/facekit.h"

namespace archiver {
namespace {

enum LoginItem : int { kPanel = 74, kIdEdit = 75, kPasswordEdit = 76, kOk = 77, kKeyboard = 78, kCancel = 79 };

QRect Image(int item, int state) {
  QRect source;
  facekit::GetLoginImageRect(item, state, source);
  return source;
}

}  // namespace

std::optional<dvr::gatekeep::GatekeepRects> LoginPanelRects(const QRect& window) {
  dvr::gatekeep::GatekeepRects r;
  if (!facekit::GetItemRect(kPanel, r.window) || !facekit::GetItemRect(kIdEdit, r.idEdit) ||
      !facekit::GetItemRect(kPasswordEdit, r.passwordEdit) || !facekit::GetItemRect(kOk, r.ok) ||
      !facekit::GetItemRect(kKeyboard, r.keyboard) || !facekit::GetItemRect(kCancel, r.cancel))
    return std::nullopt;
  // Just the panel's rectangle moves; the edits and buttons keep their skin placement. With a
  // window at left 100, 800 wide, and a panel 301 wide, the shift is 100 + 499 / 2 = 349.
  r.window.translate(window.left() + (window.width() - r.window.width()) / 2,
                     window.top() + (window.height() - r.window.height()) / 2);
  r.background = Image(kPanel, 0);
  r.okPressed = Image(kOk, 1);
  r.okNormal = Image(kOk, 0);
  r.keyboardPressed = Image(kKeyboard, 1);
  r.keyboardNormal = Image(kKeyboard, 0);
  r.cancelPressed = Image(kCancel, 1);
  r.cancelNormal = Image(kCancel, 0);
  return r;
}

}  // namespace archiver
