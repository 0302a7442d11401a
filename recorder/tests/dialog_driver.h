#pragma once
// Drives a window of the recorder as the operator would: the mouse on a
// skin item (press, release inside or outside, double click), keys, and a
// scripted answer to the next login dialog.
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>

#include <gtest/gtest.h>

#include "platform/facekit/facekit.h"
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

// A press on the item, released on it (a click) or far away.
inline void PressItem(QWidget& widget, int item, bool releaseInside = true) {
  const QPoint point = ItemCenter(item);
  SendMouse(widget, QEvent::MouseButtonPress, point);
  const QPoint away(-50, -50);
  if (!releaseInside) SendMouse(widget, QEvent::MouseMove, away);
  SendMouse(widget, QEvent::MouseButtonRelease, releaseInside ? point : away);
}

// Press, release, double click, release.
inline void DoubleClickItem(QWidget& widget, int item) {
  const QPoint point = ItemCenter(item);
  SendMouse(widget, QEvent::MouseButtonPress, point);
  SendMouse(widget, QEvent::MouseButtonRelease, point);
  SendMouse(widget, QEvent::MouseButtonDblClick, point);
  SendMouse(widget, QEvent::MouseButtonRelease, point);
}

inline void SendKey(QWidget& widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QKeyEvent event(QEvent::KeyPress, key, modifiers);
  QApplication::sendEvent(&widget, &event);
}

// Every following login dialog is filled with the entries and confirmed
// (empty id: cancelled), through its own event loop; counts the dialogs.
inline void AnswerLogins(const char* id, const char* password, int* shown) {
  SetLoginDialogRunner([id, password, shown](CLoginDlg& dialog) {
    if (shown != nullptr) ++*shown;
    QTimer::singleShot(0, &dialog, [&dialog, id, password] {
      dialog.idEdit().setText(id);
      dialog.passwordEdit().setText(password);
      dialog.ActOnButton(*id == '\0' ? kLoginCancel : kLoginOk);
    });
    return dialog.exec();
  });
}

}  // namespace recorder::testing
