/*
 * Translates a Win32-style message box request into a QMessageBox and its result back into a Win32
 * answer. One button table serves both directions: it fills the dialog, and after exec it maps the
 * clicked button to its ID. An empty result tells win::MessageBox that no dialog was shown.
 */
#include "common/shell/message_box_presenter.h"

#include <QApplication>
#include <QMessageBox>
#include <QThread>
#include <vector>

#include "common/shell/headless.h"
#include "platform/win/message_box.h"

namespace shell {
namespace {

struct ButtonMap {
  int answer;
  QMessageBox::StandardButton button;
};

std::vector<ButtonMap> Buttons(win::UINT type) {
  using B = QMessageBox;
  // The low four bits of the type choose the button set and the next four the icon: MB_YESNO |
  // MB_ICONQUESTION is 0x24, which splits into 4 here and 0x20 in Icon.
  switch (type & 0xF) {
    case win::MB_OKCANCEL: return {{win::IDOK, B::Ok}, {win::IDCANCEL, B::Cancel}};
    case win::MB_ABORTRETRYIGNORE:
      return {{win::IDABORT, B::Abort}, {win::IDRETRY, B::Retry}, {win::IDIGNORE, B::Ignore}};
    case win::MB_YESNOCANCEL:
      return {{win::IDYES, B::Yes}, {win::IDNO, B::No}, {win::IDCANCEL, B::Cancel}};
    case win::MB_YESNO: return {{win::IDYES, B::Yes}, {win::IDNO, B::No}};
    case win::MB_RETRYCANCEL: return {{win::IDRETRY, B::Retry}, {win::IDCANCEL, B::Cancel}};
    // An unlisted button set still gets OK, so the table is never empty and ShowDialog may use its
    // first entry.
    default: return {{win::IDOK, B::Ok}};
  }
}

QMessageBox::Icon Icon(win::UINT type) {
  switch (type & 0xF0) {
    case win::MB_ICONSTOP: return QMessageBox::Critical;
    case win::MB_ICONQUESTION: return QMessageBox::Question;
    case win::MB_ICONWARNING: return QMessageBox::Warning;
    case win::MB_ICONINFORMATION: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}

std::optional<int> ShowDialog(std::string_view text, std::string_view caption, win::UINT type) {
  // The headless test must come first: it is true when no Qt GUI application exists, which keeps
  // qApp from being dereferenced while null.
  if (IsHeadless() || QThread::currentThread() != qApp->thread()) return std::nullopt;
  QMessageBox box(Icon(type), QString::fromUtf8(caption.data(), caption.size()),
                  QString::fromUtf8(text.data(), text.size()));
  const std::vector<ButtonMap> buttons = Buttons(type);
  for (const auto& b : buttons) box.addButton(b.button);
  // The first button is the fallback; the loop below replaces it when the type's default answer is
  // among the buttons.
  box.setDefaultButton(buttons[0].button);
  const int defaultAnswer = win::DefaultAnswer(type);
  for (const auto& b : buttons)
    if (b.answer == defaultAnswer) box.setDefaultButton(b.button);
  if (type & win::MB_TOPMOST) box.setWindowFlag(Qt::WindowStaysOnTopHint);
  const int chosen = box.exec();
  for (const auto& b : buttons)
    if (b.button == chosen) return b.answer;
  // Closed by the window manager: Cancel where there is one, else the default.
  for (const auto& b : buttons)
    if (b.answer == win::IDCANCEL) return b.answer;
  return defaultAnswer;
}

}  // namespace

void InstallMessageBoxPresenter() { win::SetMessageBoxPresenter(ShowDialog); }

}  // namespace shell
