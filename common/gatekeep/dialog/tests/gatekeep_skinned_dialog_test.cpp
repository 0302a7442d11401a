// The gatekeeper's dialog cut from a caller's bitmap: where its pieces sit,
// what it draws, and its answers to the operator's gestures there.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTest>
#include <QTimer>
#include <functional>

#include "common/config/user_password.h"
#include "common/config/user_store.h"
#include "common/gatekeep/dialog/gatekeep_dialog.h"
#include "common/gatekeep/gatekeep_login.h"
#include "common/shell/tests/qt_test_app.h"
#include "platform/win/tests/temp_root.h"

namespace dvr::gatekeep {
namespace {

// A 160 x 100 window above a strip of six 40 x 20 button images, each
// piece a colour of its own.
const QColor kBackground(40, 80, 160), kOkPressed(200, 0, 0), kOkNormal(0, 200, 0),
    kKeyboardPressed(200, 200, 0), kKeyboardNormal(0, 200, 200), kCancelPressed(200, 0, 200),
    kCancelNormal(120, 120, 120);

// Three coordinate systems meet here: the window on the screen, the edits and buttons within the
// dialog, and the background and button images within the bitmap. The gaps between the buttons and
// around them give the tests free spots to release on.
const GatekeepRects kRects{
    .window = QRect(70, 40, 160, 100),
    .idEdit = QRect(60, 10, 90, 20), .passwordEdit = QRect(60, 36, 90, 20),
    .ok = QRect(5, 70, 40, 20), .keyboard = QRect(60, 70, 40, 20), .cancel = QRect(115, 70, 40, 20),
    .background = QRect(0, 0, 160, 100),
    .okPressed = QRect(0, 100, 40, 20), .okNormal = QRect(40, 100, 40, 20),
    .keyboardPressed = QRect(80, 100, 40, 20), .keyboardNormal = QRect(120, 100, 40, 20),
    .cancelPressed = QRect(160, 100, 40, 20), .cancelNormal = QRect(200, 100, 40, 20)};

QImage Bitmap() {
  // Six images of 40 make the width of 240, and 100 rows of background plus 20 of strip the height
  // of 120. The area right of the background is not painted, and no rectangle refers to it.
  QImage bitmap(240, 120, QImage::Format_RGB32);
  QPainter p(&bitmap);
  p.fillRect(kRects.background, kBackground);
  p.fillRect(kRects.okPressed, kOkPressed);
  p.fillRect(kRects.okNormal, kOkNormal);
  p.fillRect(kRects.keyboardPressed, kKeyboardPressed);
  p.fillRect(kRects.keyboardNormal, kKeyboardNormal);
  p.fillRect(kRects.cancelPressed, kCancelPressed);
  p.fillRect(kRects.cancelNormal, kCancelNormal);
  return bitmap;
}

// Prepares the application object and one account, clerk with password pw, before each test. The
// temporary root is a member, so it is constructed before SetUp writes the user table.
class SkinnedGatekeep : public ::testing::Test {
 protected:
  void SetUp() override {
    shell::testing::App();
    dvr::config::UserStore users(win::Hive::CurrentUser);
    ASSERT_TRUE(users.WriteTable({"clerk," + dvr::config::ScramblePassword("pw") + ",01001001" "00000005,0"}, 0));
  }
  // Runs the dialog with `act` done on it once it shows; gives the result.
  int Run(CGatekeepEx& dialog, std::function<void()> act, USERINFO* info) {
    // A failed ASSERT inside `act` returns from `act` alone, so the reject below still ends the
    // modal loop. That reject bypasses OnCancel and leaves the preset cancelled result, which is
    // what a case that stays open reports.
    QTimer::singleShot(0, &dialog, [&dialog, act] {
      act();
      if (dialog.isVisible()) dialog.reject();
    });
    return dialog.DoModal(Bitmap(), kRects, info);
  }
  TempRoot root{"gatekeep"};
};

// grab() renders the widget on the spot, so the colour reflects the current pressed state without
// waiting for a queued repaint.
QColor Pixel(CGatekeepEx& dialog, QPoint point) { return dialog.grab().toImage().pixelColor(point); }

// Checks run inside the modal loop, because the placing happens in DoModal just before it.
TEST_F(SkinnedGatekeep, SitsAtTheRectanglesAndDrawsEachPieceFromItsImage) {
  CGatekeepEx dialog;
  USERINFO info{};
  Run(dialog, [&] {
    EXPECT_EQ(dialog.geometry(), kRects.window);
    EXPECT_TRUE(dialog.windowFlags() & Qt::FramelessWindowHint);
    const auto edits = dialog.findChildren<QLineEdit*>();
    ASSERT_EQ(edits.size(), 2);
    EXPECT_EQ(edits[0]->geometry(), kRects.idEdit);
    EXPECT_EQ(edits[1]->geometry(), kRects.passwordEdit);
    EXPECT_EQ(edits[1]->echoMode(), QLineEdit::Password);
    // Both points lie clear of the edits, the message band and the buttons: one above and left of
    // them, the other below the buttons, which end at row 89.
    EXPECT_EQ(Pixel(dialog, {2, 2}), kBackground);
    EXPECT_EQ(Pixel(dialog, {150, 95}), kBackground);
    // The message band covers x 5 to 154 and y 56 to 69, so this point must hit the label.
    auto* message = qobject_cast<QLabel*>(dialog.childAt(80, 62));
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->palette().color(QPalette::WindowText), QColor(Qt::white)) << "on the dark background";
    struct Look { QRect place; QColor normal, pressed; } looks[] = {
        {kRects.ok, kOkNormal, kOkPressed},
        {kRects.keyboard, kKeyboardNormal, kKeyboardPressed},
        {kRects.cancel, kCancelNormal, kCancelPressed}};
    // Each button is held in turn while all three are looked at, so a press that also changed a
    // neighbour would show.
    for (const Look& held : looks) {
      QTest::mousePress(&dialog, Qt::LeftButton, {}, held.place.center());
      for (const Look& l : looks) {
        // Opposite corners, (5, 70) and (44, 89) for OK, prove that the image fills its rectangle
        // to the edges.
        EXPECT_EQ(Pixel(dialog, l.place.topLeft()), &l == &held ? l.pressed : l.normal);
        EXPECT_EQ(Pixel(dialog, l.place.bottomRight()), &l == &held ? l.pressed : l.normal);
      }
      // Let go on a free spot: nothing happens, and it is drawn released.
      QTest::mouseRelease(&dialog, Qt::LeftButton, {}, {2, 2});
      EXPECT_TRUE(dialog.isVisible());
      EXPECT_EQ(Pixel(dialog, held.place.center()), held.normal);
    }
  }, &info);
}

TEST_F(SkinnedGatekeep, AnswersWhatIsTypedIntoItsEditsAndPressedOnItsButtons) {
  enum Gesture { kClickOk, kEnter, kClickCancel, kEscape, kOkReleasedOnCancel };
  // `closes` tells whether the gesture itself ended the dialog. It separates a real cancel from
  // the cases left open, which also end as cancelled once Run rejects them.
  struct Case {
    const char* id;
    const char* password;
    Gesture gesture;
    bool closes;
    int result;
    const char* message = "";
  } cases[] = {
      {"clerk", "pw", kClickOk, true, kLoginAccepted},
      {"clerk", "pw", kEnter, true, kLoginAccepted},
      {"clerk", "bad", kClickOk, true, kLoginRetry},
      {"clerk", "pw", kClickCancel, true, kLoginCancelled},
      {"clerk", "pw", kEscape, true, kLoginCancelled},
      {"clerk", "pw", kOkReleasedOnCancel, false, kLoginCancelled},
      {"", "pw", kClickOk, false, kLoginCancelled, "Enter the user ID."},
      {"clerk", "", kEnter, false, kLoginCancelled, "Enter the password."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.id) + "/" + c.password + " gesture " + std::to_string(c.gesture));
    CGatekeepEx dialog;
    USERINFO info{};
    bool closed = false;
    QString message;
    const int result = Run(dialog, [&] {
      // The edits are looked up by position, so a misplaced edit fails here before anything is
      // typed.
      QWidget* id = dialog.childAt(kRects.idEdit.center());
      QWidget* password = dialog.childAt(kRects.passwordEdit.center());
      ASSERT_TRUE(id && password);
      QTest::mouseClick(id, Qt::LeftButton);
      QTest::keyClicks(id, c.id);
      QTest::mouseClick(password, Qt::LeftButton);
      QTest::keyClicks(password, c.password);
      switch (c.gesture) {
        // Button clicks go to the dialog itself, since no child widget lies there. Enter and
        // Escape are sent to the password edit and reach the dialog by passing up from it.
        case kClickOk: QTest::mouseClick(&dialog, Qt::LeftButton, {}, kRects.ok.center()); break;
        case kEnter: QTest::keyClick(password, Qt::Key_Return); break;
        case kClickCancel: QTest::mouseClick(&dialog, Qt::LeftButton, {}, kRects.cancel.center()); break;
        case kEscape: QTest::keyClick(password, Qt::Key_Escape); break;
        // The press begins on OK and ends on Cancel, so neither may act.
        case kOkReleasedOnCancel:
          QTest::mousePress(&dialog, Qt::LeftButton, {}, kRects.ok.center());
          QTest::mouseRelease(&dialog, Qt::LeftButton, {}, kRects.cancel.center());
          break;
      }
      // Must be read before `act` returns, because Run then closes a dialog that is still open.
      closed = !dialog.isVisible();
      // This is (24, 60), within the message band and left of the password edit's column.
      if (auto* line = dialog.childAt(kRects.ok.center().x(), kRects.passwordEdit.bottom() + 5))
        if (auto* label = qobject_cast<QLabel*>(line)) message = label->text();
    }, &info);
    EXPECT_EQ(closed, c.closes);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(message.toStdString(), c.message);
    // The name stays empty in the other cases because DoModal leaves the caller's record
    // untouched.
    EXPECT_STREQ(info.name, c.result == kLoginAccepted ? c.id : "");
    EXPECT_EQ(MayBackUp(info), c.result == kLoginAccepted);
  }
}

}  // namespace
}  // namespace dvr::gatekeep
