#include "sifter/app/motion_condition_dlg.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>

#include "sifter/app/search_rules.h"
#include "sifter/app/skin_strings.h"

namespace sifter::app {

win::SYSTEMTIME PickedTime(const QDateEdit& date, const QTimeEdit& time, int milliseconds) {
  const QDate d = date.date();
  const QTime t = time.time();
  return win::MakeSystemTime(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), milliseconds);
}

void SetPickers(QDateEdit& date, QTimeEdit& time, const win::SYSTEMTIME& value) {
  date.setDate(QDate(value.wYear, value.wMonth, value.wDay));
  time.setTime(QTime(value.wHour, value.wMinute, value.wSecond, value.wMilliseconds));
}

void FillCameraList(QComboBox& list, const std::vector<int>& cameras, int selected) {
  for (const int camera : cameras) {
    list.addItem(QStringLiteral("CAM %1").arg(camera + 1), camera);
    if (camera == selected) list.setCurrentIndex(list.count() - 1);
  }
}

bool SwallowPanelKey(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Pause:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Cancel:  // Break
      event->accept();
      return true;
    default:
      return false;
  }
}

CMotionConditionDlg::CMotionConditionDlg(QWidget* parent) : QWidget(parent) {
  const CSkinStrings& texts = SkinStrings();
  auto* grid = new QGridLayout(this);
  fromDate_ = new QDateEdit(this);
  fromTime_ = new QTimeEdit(this);
  toDate_ = new QDateEdit(this);
  toTime_ = new QTimeEdit(this);
  for (QDateEdit* date : {fromDate_, toDate_}) {
    date->setDisplayFormat("yyyy-MM-dd");
    date->setCalendarPopup(true);
  }
  for (QTimeEdit* time : {fromTime_, toTime_}) time->setDisplayFormat("HH:mm:ss");
  fromDate_->setObjectName("fromDate");
  fromTime_->setObjectName("fromTime");
  toDate_->setObjectName("toDate");
  toTime_->setObjectName("toTime");
  camera_ = new QComboBox(this);
  camera_->setObjectName("camera");
  grid->addWidget(new QLabel(QString::fromStdString(texts.Get(kTextFrom)), this), 0, 0);
  grid->addWidget(fromDate_, 0, 1);
  grid->addWidget(fromTime_, 0, 2);
  grid->addWidget(new QLabel(QString::fromStdString(texts.Get(kTextTo)), this), 1, 0);
  grid->addWidget(toDate_, 1, 1);
  grid->addWidget(toTime_, 1, 2);
  grid->addWidget(new QLabel(QString::fromStdString(texts.Get(kTextCameraLabel)), this), 2, 0);
  grid->addWidget(camera_, 2, 1, 1, 2);
  sensitivity_ = PercentRow(grid, 3, kTextSensitivity, "sensitivity");
  rate_ = PercentRow(grid, 4, kTextRate, "rate");
  grid->setRowStretch(5, 1);
}

QLineEdit* CMotionConditionDlg::PercentRow(QGridLayout* grid, int row, int text, const char* name) {
  auto* edit = new QLineEdit("80", this);
  edit->setObjectName(name);
  edit->setMaxLength(9);
  auto* slider = new QSlider(Qt::Horizontal, this);
  slider->setObjectName(QString(name) + "Slider");
  slider->setRange(0, 100);
  slider->setValue(80);
  connect(slider, &QSlider::valueChanged, edit, [edit](int value) { edit->setText(QString::number(value)); });
  grid->addWidget(new QLabel(QString::fromStdString(SkinStrings().Get(text)), this), row, 0);
  grid->addWidget(edit, row, 1);
  grid->addWidget(slider, row, 2);
  return edit;
}

void CMotionConditionDlg::Fill(const win::SYSTEMTIME& start, const std::vector<int>& cameras, int camera) {
  SetPickers(*fromDate_, *fromTime_, start);
  SetPickers(*toDate_, *toTime_, EndOfHour(start));
  camera_->clear();
  FillCameraList(*camera_, cameras, camera);
}

void CMotionConditionDlg::GetRange(win::SYSTEMTIME& start, win::SYSTEMTIME& end) const {
  start = PickedTime(*fromDate_, *fromTime_, 0);
  end = PickedTime(*toDate_, *toTime_, 999);
}

std::optional<int> CMotionConditionDlg::GetCamera() const {
  if (camera_->currentIndex() < 0) return std::nullopt;
  return camera_->currentData().toInt();
}

void CMotionConditionDlg::keyPressEvent(QKeyEvent* event) {
  if (!SwallowPanelKey(event)) QWidget::keyPressEvent(event);
}

}  // namespace sifter::app
