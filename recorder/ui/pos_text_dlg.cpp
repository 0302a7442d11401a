#include "recorder/ui/pos_text_dlg.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>

#include "platform/facekit/facekit.h"
#include "recorder/recorder_core.h"
#include "recorder/ui/control_hints.h"
#include "recorder/ui/panel_keys.h"
#include "recorder/ui/skin_label.h"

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

QRect ItemRect(int element, QRect fallback) {
  QRect r;
  return facekit::GetItemRect(element, r) ? r : fallback;
}

}  // namespace

CPosTextDlg::CPosTextDlg(QWidget* owner, CRecorderCore& core)
    : QWidget(owner), core_(core), channels_(core.channelCount()) {
  setObjectName("PosTextWindow");
  setGeometry(ItemRect(kElement, QRect(408, 560, 388, 200)));
  setMouseTracking(true);  // the hand over a button
  edit_ = new QPlainTextEdit(this);
  edit_->setReadOnly(true);
  edit_->setGeometry(ItemRect(kTextElement, QRect(10, 36, 368, 154)));
  edit_->setLineWrapMode(QPlainTextEdit::NoWrap);
  facekit::LogFont font;
  if (facekit::GetItemFont(kTextElement, font))
    edit_->setFont(facekit::ToQFont(font));
  edit_->installEventFilter(this);
  cameraLabel_ = new CSkinLabel(this, kCameraLabel);
  hide();
  SelectCamera(0, true);
}

void CPosTextDlg::ShowPanel(bool show) {
  setVisible(show);
  core_.SetPosWindow(show ? edit_ : nullptr);
  if (show) {
    raise();
    RefreshText();
  }
}

void CPosTextDlg::SelectCamera(int camera, bool apply) {
  if (camera < 0) camera = camera_;
  if (camera != camera_ && apply) {
    edit_->clear();
    camera_ = camera;
    core_.SetPosCamera(camera_);
    RefreshText();
  } else {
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
  if (view == nullptr || view->noRight() || !core_.GetViewText(camera_, &text)) text.clear();
  edit_->setPlainText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

std::string CPosTextDlg::text() const { return edit_->toPlainText().toStdString(); }

QRect CPosTextDlg::ControlRect(int control) {
  QRect r;
  facekit::GetItemRect(ElementOf(control), r);
  return r;
}

int CPosTextDlg::ControlAt(QPoint point) {
  for (const int control : {kCameraDown, kCameraUp})
    if (ControlRect(control).contains(point)) return control;
  return 0;
}

bool CPosTextDlg::event(QEvent* event) {
  const auto elementAt = [](QPoint point) { return ElementOf(ControlAt(point)); };
  return ShowElementTooltip(*this, event, elementAt) || QWidget::event(event);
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

void CPosTextDlg::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const int control = ControlAt(event->position().toPoint());
  if (control == 0) return;
  held_.Press(control);
  update();
}

void CPosTextDlg::mouseMoveEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  ShowHandCursor(*this, ControlAt(point) != 0);
  if (held_.Move(ControlRect(held_.control()).contains(point))) update();
}

void CPosTextDlg::mouseReleaseEvent(QMouseEvent* event) {
  if (held_.control() == 0 || event->button() != Qt::LeftButton) return;
  bool clicked = false;
  const int control =
      held_.Release(ControlRect(held_.control()).contains(event->position().toPoint()), &clicked);
  update();
  if (!clicked || channels_ <= 0) return;
  if (control == kCameraDown) SelectCamera(camera_ <= 0 ? channels_ - 1 : camera_ - 1, true);
  if (control == kCameraUp) SelectCamera(camera_ + 1 >= channels_ ? 0 : camera_ + 1, true);
}

void CPosTextDlg::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.save();
  painter.translate(-pos());
  facekit::DrawItem(kElement, painter, facekit::Look::Normal);
  painter.restore();
  for (const int control : {kCameraDown, kCameraUp})
    facekit::DrawItem(ElementOf(control), painter,
                      held_.ShowsPressed(control) ? facekit::Look::Pressed : facekit::Look::Normal);
}

}  // namespace recorder
