/*
 * Shows one camera's overlay text in a read-only edit. Both buttons end in SelectCamera, which
 * moves the core to the new camera and has RefreshText read its text. ShowPanel lends the edit to
 * the core while the window is shown and takes it back when it hides.
 */
#include "recorder/ui/pos_text_dlg.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPlainTextEdit>

#include "platform/facekit/facekit.h"
#include "recorder/recorder_core.h"
#include "recorder/ui/panel_keys.h"
#include "recorder/ui/skin_label.h"
#include "recorder/ui/skin_push_button.h"

namespace recorder {

namespace {

constexpr int kCameraDownElement = 370;
constexpr int kCameraUpElement = 369;

int ElementOf(int control) {
  switch (control) {
    case CPosTextDlg::kCameraDown:
      return kCameraDownElement;
    case CPosTextDlg::kCameraUp:
      return kCameraUpElement;
    default:
      return 0;
  }
}

// The fallback stands in when the skin gives no rectangle for the element.
QRect ItemRect(int element, QRect fallback) {
  QRect r;
  return facekit::GetItemRect(element, r) ? r : fallback;
}

}  // namespace

CPosTextDlg::CPosTextDlg(QWidget* owner, CRecorderCore& core)
    : QWidget(owner), core_(core), channels_(core.channelCount()) {
  setObjectName("PosTextWindow");
  setGeometry(ItemRect(kElement, QRect(408, 560, 388, 200)));
  for (const int control : {kCameraDown, kCameraUp}) {
    auto* button = new CSkinPushButton(this, CSkinPushButton::kPush, ElementOf(control));
    button->SetOnClick([this, control](CSkinPushButton&) { OnClick(control); });
  }
  edit_ = new QPlainTextEdit(this);
  edit_->setReadOnly(true);
  edit_->setGeometry(ItemRect(kTextElement, QRect(10, 36, 368, 154)));
  edit_->setLineWrapMode(QPlainTextEdit::NoWrap);
  facekit::LogFont font;
  if (facekit::GetItemFont(kTextElement, font))
    edit_->setFont(facekit::ToQFont(font));
  // With the focus in the edit, key presses reach it first, so the window's keyPressEvent alone
  // would come too late.
  edit_->installEventFilter(this);
  cameraLabel_ = new CSkinLabel(this, kCameraLabel);
  hide();
  // Has to come after the edit and the label are made, as it uses both. camera_ is still -1, so
  // camera 0 counts as new and is passed to the core; no text is read yet because the window is
  // hidden.
  SelectCamera(0, true);
}

void CPosTextDlg::ShowPanel(bool show) {
  setVisible(show);
  core_.SetPosWindow(show ? edit_ : nullptr);
  if (show) {
    raise();
    // Must follow setVisible, since RefreshText returns at once while the window is hidden.
    RefreshText();
  }
}

void CPosTextDlg::SelectCamera(int camera, bool apply) {
  // A negative number becomes the current camera, so the test below fails and only the label is
  // drawn again.
  if (camera < 0) camera = camera_;
  if (camera != camera_ && apply) {
    edit_->clear();
    camera_ = camera;
    core_.SetPosCamera(camera_);
    RefreshText();
  } else {
    // Without apply the core is not told and the edit keeps its text.
    camera_ = camera;
  }
  cameraLabel_->SetNumber(camera_ + 1);
  update();
}

void CPosTextDlg::RefreshText() {
  if (isHidden()) return;
  std::string text;
  const channel::CChannelView* view =
      camera_ >= 0 && camera_ < channels_ ? core_.view(camera_) : nullptr;
  // Empty text is still written to the edit, which wipes the previous text when the view is
  // missing, the right is lacking or the read fails.
  if (view == nullptr || view->noRight() || !core_.GetViewText(camera_, &text)) text.clear();
  edit_->setPlainText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

std::string CPosTextDlg::text() const { return edit_->toPlainText().toStdString(); }

QRect CPosTextDlg::ControlRect(int control) {
  QRect r;
  facekit::GetItemRect(ElementOf(control), r);
  return r;
}

// The edit's keys pass the same filter as the window's.
bool CPosTextDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edit_ && event->type() == QEvent::KeyPress &&
      FilterDialogKeys(*static_cast<QKeyEvent*>(event)))
    return true;
  return QWidget::eventFilter(watched, event);
}

void CPosTextDlg::keyPressEvent(QKeyEvent* event) {
  if (FilterDialogKeys(*event)) return;
  QWidget::keyPressEvent(event);
}

void CPosTextDlg::OnClick(int control) {
  if (channels_ <= 0) return;
  // Wraps at both ends: with 16 channels, down from camera 0 gives 15 and up from 15 gives 0.
  if (control == kCameraDown) SelectCamera(camera_ <= 0 ? channels_ - 1 : camera_ - 1, true);
  if (control == kCameraUp) SelectCamera(camera_ + 1 >= channels_ ? 0 : camera_ + 1, true);
}

void CPosTextDlg::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // The window sits at the item's own rectangle in the owner, so shifting by its position brings
  // the item to the window's corner.
  painter.translate(-pos());
  facekit::DrawItem(kElement, painter, facekit::Look::Normal);
}

}  // namespace recorder
