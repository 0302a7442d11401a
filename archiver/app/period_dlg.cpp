/*
 * Builds the period dialog from skin items and paints its panel and two buttons itself. The spin
 * edits and check boxes are child widgets, while accept and cancel are just skin areas, so the
 * mouse handlers hit-test them and keep the held one in pressed_ for painting. After the dialog is
 * accepted, the caller reads the choice through Selection.
 */
#include "archiver/app/period_dlg.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "archiver/app/skin_controls.h"
#include "platform/facekit/facekit.h"
#include "platform/facekit/skin_access.h"

namespace archiver {
namespace {

constexpr int kUpArrowItem = 61, kDownArrowItem = 62;

// The rows must stay in the order of the Field enum: one index picks the row here, the start
// value, the edit and its skin item.
struct FieldSpec {
  int controlId;
  int minimum, maximum;
};
// From year, month, day, hour, minute, then the same for to.
constexpr FieldSpec kFieldSpecs[CPeriodDlg::kFields] = {
    {1039, 2000, 3000}, {1046, 1, 12}, {1050, 1, 31}, {1003, 0, 23}, {1005, 0, 59},
    {1044, 2000, 3000}, {1048, 1, 12}, {1053, 1, 31}, {1004, 0, 23}, {1006, 0, 59},
};

}  // namespace

CPeriodDlg::CPeriodDlg(QWidget* parent, int year, int month, int day)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
  setObjectName("PeriodDlg");
  if (!facekit::CenterDialogBySkinRect(*this, kPanel)) resize(SkinPlacement(kPanel).size());
  skin_ = facekit::GetSkinBitmap(kPanel);
  // The start values span the whole given day, from 00:00 to 23:59.
  const int starts[kFields] = {year, month, day, 0, 0, year, month, day, 23, 59};
  for (int f = 0; f < kFields; ++f) {
    skinctl::CNumSpinEdit& edit = fields_[size_t(f)];
    MakeNumSpinEdit(edit, this, skin_, kFirstField + f, kFieldSpecs[f].controlId, kUpArrowItem, kDownArrowItem);
    edit.SetRange(float(kFieldSpecs[f].minimum), float(kFieldSpecs[f].maximum));
    edit.SetValue(float(starts[f]));
  }
  // Skin items, control ids and labels run in step: index 31 gets item 60, id 1038 and label "32".
  // More cameras would run into the arrow items at 61 and the field ids at 1039.
  for (int c = 0; c < kCameras; ++c)
    MakeToggle(cameras_[size_t(c)], this, skin_, kFirstCamera + c, 1007 + c, QString::number(c + 1), 0);
}

void CPeriodDlg::Selection(tagPERIOD_POINT& from, tagPERIOD_POINT& to) const {
  const auto value = [&](Field f) { return int(fields_[size_t(f)].GetValue()); };
  from = tagPERIOD_POINT{.year = value(kFromYear), .month = value(kFromMonth), .day = value(kFromDay),
                         .hour = value(kFromHour), .minute = value(kFromMinute), .cameras = {}};
  to = tagPERIOD_POINT{.year = value(kToYear), .month = value(kToMonth), .day = value(kToDay),
                       .hour = value(kToHour), .minute = value(kToMinute), .cameras = {}};
  for (int c = 0; c < kCameras; ++c) from.cameras[c] = to.cameras[c] = cameras_[size_t(c)].isChecked() ? 1 : 0;
}

void CPeriodDlg::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  facekit::DrawItem(kPanel, painter, facekit::Look::Normal);
  for (int item : {kAccept, kCancel})
    facekit::DrawItem(item, painter, item == pressed_ ? facekit::Look::Pressed : facekit::Look::Normal);
}

void CPeriodDlg::mousePressEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  for (int item : {kAccept, kCancel})
    if (facekit::HitTest(item, at)) {
      // Pressing only marks the button and repaints it; the dialog closes on release.
      pressed_ = item;
      update();
      break;
    }
  QDialog::mousePressEvent(event);
}

void CPeriodDlg::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  const int held = pressed_;
  // The mark is cleared before the dialog can close, so the button is not left painted as pressed.
  // The copy in held still tells which button the press began on, and releasing outside that
  // button does nothing more.
  pressed_ = -1;
  update();
  if (held >= 0 && facekit::HitTest(held, at)) {
    if (held == kAccept) accept();
    else reject();
  }
  QDialog::mouseReleaseEvent(event);
}

void CPeriodDlg::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // Accepting the event here keeps Enter from QDialog, which would press a default button. Other
    // keys go on to QDialog, which rejects on Escape.
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

}  // namespace archiver
