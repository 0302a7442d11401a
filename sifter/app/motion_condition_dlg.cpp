/*
 * Lays out the motion panel and fills it for a start time. The constructor takes rows 0 to 2 from
 * AddRangeRows and puts two percent rows beneath them; Fill then sets the pickers and the cameras,
 * and the getters hand the edits back as plain text.
 */
#include "sifter/app/motion_condition_dlg.h"

#include <QLabel>
#include <QSlider>

#include "sifter/app/skin_strings.h"

namespace sifter::app {

CMotionConditionDlg::CMotionConditionDlg(QWidget* parent) : QWidget(parent) {
  auto* grid = new QGridLayout(this);
  range_ = AddRangeRows(this, grid, {}, 2);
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
  // One way only: typing leaves the slider where it is, and the edit's text is what a search
  // reads.
  connect(slider, &QSlider::valueChanged, edit, [edit](int value) { edit->setText(QString::number(value)); });
  grid->addWidget(new QLabel(QString::fromStdString(SkinStrings().Get(text)), this), row, 0);
  grid->addWidget(edit, row, 1);
  grid->addWidget(slider, row, 2);
  return edit;
}

void CMotionConditionDlg::Fill(const win::SYSTEMTIME& start, const std::vector<int>& cameras, int camera) {
  range_.SetRange(start);
  // FillCameraList only appends, so the old entries go first.
  range_.camera->clear();
  FillCameraList(*range_.camera, cameras, camera);
}

void CMotionConditionDlg::keyPressEvent(QKeyEvent* event) {
  if (!SwallowPanelKey(event)) QWidget::keyPressEvent(event);
}

}  // namespace sifter::app
