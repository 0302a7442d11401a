// The login dialog driven through its widgets: the typed ID and password
// against the user store, its messages, the keypad, and its picture (kept
// under build/artefacts).
#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMouseEvent>

#include <vector>

#include "common/config/user_store.h"
#include "platform/facekit/facekit.h"
#include "platform/win/message_box.h"
#include "recorder/ui/login_dialog.h"
#include "recorder/skin_text.h"
#include "recorder/tests/recorder_fixture.h"

namespace recorder {
namespace {

using testing::TestBin;

// Presses and releases the left button at a point of the widget.
void ClickAt(QWidget& widget, QPoint point) {
  // Qt mouse events carry both the widget's own and the screen position, so handlers that use
  // either one see the same point.
  const QPointF local(point);
  const QPointF global(widget.mapToGlobal(point));
  QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  // sendEvent runs the handlers before it returns, so a caller can check the dialog's result
  // straight after the click.
  QApplication::sendEvent(&widget, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(&widget, &release);
}

// Takes the item's place from the skin instead of fixed coordinates, so the tests follow the
// layout. A missing item fails the test here and no click is sent.
void ClickSkinItem(QWidget& widget, int item) {
  QRect placement;
  ASSERT_TRUE(facekit::GetItemRect(item, placement)) << item;
  ClickAt(widget, placement.center());
}

// The operator clicks into a field.
void FocusByMouse(QLineEdit& edit) {
  // The event goes straight to the field, so the test doesn't depend on the window system giving
  // the dialog real focus. The reason is the mouse, as for an operator's click.
  QFocusEvent focus(QEvent::FocusIn, Qt::MouseFocusReason);
  QApplication::sendEvent(&edit, &focus);
}

// Gives each test a prepared user store and catches message boxes, so a test can compare the texts
// a dialog showed with the skin's texts.
class LoginDialog : public testing::RecorderTest {
 protected:
  void SetUp() override {
    RecorderTest::SetUp();
    Prepare(4);  // "admin" with the password "secret", and the visitor
    // Answers every message with OK at once; without it a message would wait for an operator and
    // hold up the test. The title is ignored and only the text is kept.
    win::SetMessageBoxPresenter([this](std::string_view text, std::string_view, win::UINT) {
      shown_.emplace_back(text);
      return std::optional<int>(win::IDOK);
    });
  }
  void TearDown() override {
    // The presenter holds a pointer to this fixture, so it must go before the fixture does.
    win::SetMessageBoxPresenter({});
    RecorderTest::TearDown();
  }
  std::vector<std::string> shown_;
};

// Each row runs on a new dialog. Missing or overlong entries keep it open with a message, while a
// refused login closes it with result 2. For example, "secretsecre" has 11 characters, so text 20
// appears and the result stays 0.
TEST_F(LoginDialog, TypedEntriesGiveTheirResultAndMessage) {
  const struct {
    const char* id;
    const char* password;
    int result;  // 0: the dialog stays open
    int text;    // the skin text shown, 0 for none
  } cases[] = {
      {"admin", "secret", 1, 0},
      {"admin", "SeCrEt", 1, 0},    // the password ignores letter case
      {"Admin", "secret", 2, 27},   // the ID does not
      {"admin", "wrong", 2, 21},
      {"nobody", "secret", 2, 27},
      {"", "secret", 0, 17},
      {"admin", "", 0, 18},
      {"abcdefghijk", "secret", 0, 19},  // 11 characters
      {"abcdefghij", "secret", 2, 27},   // 10 are checked
      {"admin", "secretsecre", 0, 20},
  };
  for (const auto& c : cases) {
    // The messages gather in the fixture, so those of the previous row must be dropped before the
    // exact comparison below.
    shown_.clear();
    CLoginDlg dialog(nullptr, 0);
    dialog.show();
    dialog.idEdit().setText(c.id);
    dialog.passwordEdit().setText(c.password);
    ClickSkinItem(dialog, kLoginOk);
    EXPECT_EQ(dialog.result(), c.result) << c.id << " / " << c.password;
    EXPECT_EQ(dialog.isVisible(), c.result == 0) << c.id;
    EXPECT_EQ(shown_, c.text == 0 ? std::vector<std::string>{}
                                  : std::vector<std::string>{GetSkinText(c.text)})
        << c.id << " / " << c.password;
    // rfind from position 0 tests for a prefix: the record must begin with "admin," when the login
    // succeeded and must not in any other row.
    EXPECT_EQ(dialog.GetRecord().rfind("admin,", 0) == 0, c.result == 1) << c.id;
  }
}

TEST_F(LoginDialog, CancelEndsWithoutLoginAndOnlyAPressedButtonActs) {
  CLoginDlg dialog(nullptr, 0);
  dialog.show();
  dialog.idEdit().setText("admin");
  dialog.passwordEdit().setText("secret");

  // A press beside the buttons drags the dialog; releasing it over OK does nothing.
  QRect ok;
  // The press and the release go to different points here, so ClickSkinItem, which uses one point
  // for both, cannot serve.
  ASSERT_TRUE(facekit::GetItemRect(kLoginOk, ok));
  const QPointF beside(5, 5);
  QMouseEvent press(QEvent::MouseButtonPress, beside, dialog.mapToGlobal(beside), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&dialog, &press);
  // No button took the press, so the release over OK has nothing to complete, although both
  // entries are valid and a full click would log in.
  EXPECT_EQ(dialog.pressedButton(), 0);
  const QPointF over(ok.center());
  QMouseEvent release(QEvent::MouseButtonRelease, over, dialog.mapToGlobal(over), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(&dialog, &release);
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), 0);

  // Cancel closes the dialog with valid entries still in its fields, yet leaves no user record and
  // shows no message.
  ClickSkinItem(dialog, kLoginCancel);
  EXPECT_EQ(dialog.result(), kLoginResultNone);
  EXPECT_TRUE(dialog.GetRecord().empty());
  EXPECT_TRUE(shown_.empty());
}

TEST_F(LoginDialog, SecondRecordOfTheSameNameDecides) {
  dvr::config::UserStore store = dvr::config::UserStore::ForAllUser(0);
  std::vector<std::string> records;
  // The existing records are kept as their stored text and written back first, so the added
  // "admin" comes after the original one.
  for (const auto& user : store.ReadAll()) records.push_back(user.text);
  records.push_back(dvr::config::FormatUserRecord(
      {"admin", dvr::config::ScramblePassword("other"), "11111110FFFFFFFF", 0, 0}));
  ASSERT_TRUE(store.WriteTable(records, 1));

  CLoginDlg dialog(nullptr, 0);
  dialog.show();
  dialog.idEdit().setText("admin");
  dialog.passwordEdit().setText("secret");
  dialog.ActOnButton(kLoginOk);
  // "secret" fits the first "admin" record but not the added one, whose password is "other". The
  // answer is the same text 21 as for a wrong password.
  EXPECT_EQ(dialog.result(), kLoginResultNone);
  EXPECT_EQ(shown_, std::vector<std::string>{GetSkinText(21)});
}

// The keypad aims at the password field until the operator chooses the ID
// field, and keeps aiming there in the next dialog.
TEST_F(LoginDialog, KeypadTypesClearsAndConfirms) {
  {
    CLoginDlg dialog(nullptr, 0);
    dialog.show();
    dialog.passwordEdit().setText("typed");
    // Key 0 empties the field the keypad aims at, here removing "typed".
    dialog.KeypadKey(0);
    EXPECT_EQ(dialog.passwordEdit().text(), "");
    // S and E type "se" in small letters, backspace leaves "s", then the number block's 3 and the
    // 9 make "s39".
    for (int key : std::initializer_list<int>{'S', 'E', 0x08, 0x63, '9'}) dialog.KeypadKey(key);  // 0x63: number block 3
    EXPECT_EQ(dialog.passwordEdit().text(), "s39");
    EXPECT_EQ(dialog.idEdit().text(), "");
    FocusByMouse(dialog.idEdit());
    dialog.KeypadKey('X');
    EXPECT_EQ(dialog.idEdit().text(), "x");
    dialog.reject();
  }
  CLoginDlg dialog(nullptr, 0);
  dialog.show();
  // No field is focused first: the letters reach the ID field only because the choice made in the
  // closed dialog still holds.
  for (int key : std::initializer_list<int>{'A', 'D', 'M', 'I', 'N', 0x70 /* F1: not a key of the keypad */}) {
    dialog.KeypadKey(key);
  }
  EXPECT_EQ(dialog.idEdit().text(), "admin");
  FocusByMouse(dialog.passwordEdit());
  for (int key : std::initializer_list<int>{'S', 'E', 'C', 'R', 'E', 'T'}) dialog.KeypadKey(key);
  // Key 13, the Enter key, confirms the entries as the OK button does.
  dialog.KeypadKey(13);
  EXPECT_EQ(dialog.result(), kLoginResultOk);
  EXPECT_TRUE(shown_.empty());
}

TEST_F(LoginDialog, IsDrawnFromTheSkinCentredOnTheMainScreen) {
  QWidget main;
  main.setFixedSize(1024, 768);
  main.move(0, 0);
  main.show();
  CLoginDlg dialog(&main, 0);
  dialog.show();
  // This rectangle is the background's place inside the login bitmap, used for the dialog's size
  // here and for the pixel comparison at the end.
  QRect background;
  ASSERT_TRUE(facekit::GetLoginImageRect(kLoginBackground, 0, background));
  EXPECT_EQ(dialog.size(), background.size());
  QRect mainScreen;
  ASSERT_TRUE(facekit::GetItemRect(1, mainScreen));
  // The dialog's position is in screen coordinates, so the main window's origin is taken off
  // before comparing it with the centred offset inside skin item 1.
  EXPECT_EQ(dialog.pos() - main.mapToGlobal(QPoint()),
            QPoint((mainScreen.width() - dialog.width()) / 2,
                   (mainScreen.height() - dialog.height()) / 2));
  QRect idField, passwordField;
  ASSERT_TRUE(facekit::GetItemRect(kLoginIdField, idField));
  ASSERT_TRUE(facekit::GetItemRect(kLoginPasswordField, passwordField));
  EXPECT_EQ(dialog.idEdit().geometry(), idField);
  EXPECT_EQ(dialog.passwordEdit().geometry(), passwordField);
  EXPECT_EQ(dialog.passwordEdit().echoMode(), QLineEdit::Password);

  dialog.idEdit().setText("admin");
  dialog.passwordEdit().setText("secret");
  // grab draws the widget into an image itself, so other windows on the screen cannot get into the
  // picture.
  const QImage shot = dialog.grab().toImage();
  const std::filesystem::path folder = TestBin().parent_path() / "artefacts";
  std::filesystem::create_directories(folder);
  ASSERT_TRUE(shot.save(QString::fromStdString((folder / "recorder-login.png").string())));
  // The background comes from the skin: a corner pixel is the skin's own.
  const QImage skin = facekit::GetLoginBitmap();
  // Pixel (2, 2) of the dialog lies at the same offset from the background's corner within the
  // larger skin bitmap.
  EXPECT_EQ(shot.pixel(2, 2), skin.pixel(background.topLeft() + QPoint(2, 2)));
}

// Checks the key table without a dialog: digits and letters give their small-letter text, and
// number block digits are also marked as keypad keys.
TEST(LoginKeys, VirtualKeysTypeWhatTheirKeyTypes) {
  EXPECT_EQ(KeyOfVirtualKey('7')->text, "7");
  EXPECT_EQ(KeyOfVirtualKey('Q')->text, "q");
  EXPECT_EQ(KeyOfVirtualKey(0x69)->text, "9");
  EXPECT_TRUE(KeyOfVirtualKey(0x69)->keypad);
  EXPECT_EQ(KeyOfVirtualKey(0x08)->qtKey, Qt::Key_Backspace);
  // 0x2E is the Delete key: it is known to the table but types no text.
  EXPECT_TRUE(KeyOfVirtualKey(0x2E)->text.empty());
  // Codes just outside the accepted ranges are among these: 0x5B follows 'Z' and 0x6A follows the
  // number block's 9. 1000 lies beyond any one-byte key code.
  for (int other : {1, 0x10, 0x5B, 0x6A, 0x70, 0xFF, 1000}) {
    EXPECT_FALSE(KeyOfVirtualKey(other)) << other;
  }
}

}  // namespace
}  // namespace recorder
