#pragma once
// Drives a window of the recorder as the operator would: the mouse on a
// skin item (press, release inside or outside, double click), keys, and
// scripted answers to the login dialog.
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/config/user_store.h"
#include "platform/facekit/facekit.h"
#include "platform/win/message_box.h"
#include "recorder/tests/recorder_fixture.h"
#include "recorder/ui/login_dialog.h"

namespace recorder::testing {

inline void SendMouse(QWidget& widget, QEvent::Type type, QPoint point) {
  const QPointF at(point);
  const bool down = type != QEvent::MouseButtonRelease;
  QMouseEvent event(type, at, widget.mapToGlobal(at), Qt::LeftButton,
                    down ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(&widget, &event);
}

inline QPoint ItemCenter(int item) {
  QRect placement;
  EXPECT_TRUE(facekit::GetItemRect(item, placement)) << item;
  return placement.center();
}

// The widget of the window under the point (a button, or the window
// itself), as the mouse finds it.
inline QWidget& WidgetAt(QWidget& window, QPoint point) {
  QWidget* child = window.childAt(point);
  return child != nullptr ? *child : window;
}

// The mouse at a point of the window goes to the widget under it.
inline void SendMouseAt(QWidget& window, QEvent::Type type, QPoint point) {
  QWidget& target = WidgetAt(window, point);
  SendMouse(target, type, target.mapFrom(&window, point));
}

// The cursor the mouse shows when it moves to the point of the window.
inline Qt::CursorShape CursorAt(QWidget& window, QPoint point) {
  SendMouseAt(window, QEvent::MouseMove, point);
  return WidgetAt(window, point).cursor().shape();
}

// A press on the item of the window, released on it (a click) or far away;
// the widget pressed takes the move and the release, as the mouse's grab
// gives them.
inline void PressItem(QWidget& window, int item, bool releaseInside = true) {
  const QPoint point = ItemCenter(item);
  QWidget& target = WidgetAt(window, point);
  const QPoint away(-50, -50);
  SendMouse(target, QEvent::MouseButtonPress, target.mapFrom(&window, point));
  if (!releaseInside) SendMouse(target, QEvent::MouseMove, target.mapFrom(&window, away));
  SendMouse(target, QEvent::MouseButtonRelease,
            target.mapFrom(&window, releaseInside ? point : away));
}

// Press, release, double click, release.
inline void DoubleClickItem(QWidget& window, int item) {
  const QPoint point = ItemCenter(item);
  for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                  QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease})
    SendMouseAt(window, type, point);
}

inline void SendKey(QWidget& widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QKeyEvent event(QEvent::KeyPress, key, modifiers);
  QApplication::sendEvent(&widget, &event);
}

// A recorder of the cameras with the administrator "admin" ("secret") and
// an operator "viewer" ("look") who may search cameras 1 to 4 but not exit,
// export, control or use the desktop; message boxes are answered OK and
// their texts kept.
class OperatorTest : public RecorderTest {
 protected:
  void PrepareOperators(int cameras) {
    Prepare(cameras);
    ASSERT_TRUE(dvr::config::UserStore::ForAllUser(0).AddUser(
        {"viewer", dvr::config::ScramblePassword("look"), "01000001000F", 0, 0}));
    win::SetMessageBoxPresenter([this](std::string_view text, std::string_view, win::UINT) {
      shown_.emplace_back(text);
      return std::optional<int>(win::IDOK);
    });
  }
  void TearDown() override {
    SetLoginDialogRunner({});
    win::SetMessageBoxPresenter({});
    RecorderTest::TearDown();
  }
  // Every following login dialog is filled with the entries and confirmed
  // with OK, through its own event loop. Empty id: it is cancelled.
  void AnswerLogin(const char* id, const char* password) {
    SetLoginDialogRunner([this, id, password](CLoginDlg& dialog) {
      ++dialogsShown_;
      QTimer::singleShot(0, &dialog, [&dialog, id, password] {
        dialog.idEdit().setText(id);
        dialog.passwordEdit().setText(password);
        dialog.ActOnButton(*id == '\0' ? kLoginCancel : kLoginOk);
      });
      return dialog.exec();
    });
  }
  std::vector<std::string> shown_;
  int dialogsShown_ = 0;
};

}  // namespace recorder::testing
