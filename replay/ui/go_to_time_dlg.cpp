/*
 * Asks for a date, time and camera and moves the main window to that recording. The constructor
 * fills the lists and preselects entries from the main window's state and the clock. Entries and
 * SetEntries carry the year as a number but the other fields as list indexes, and TargetOf turns
 * these into the time and camera that OnOK checks. The dialog closes with success only after the
 * main window has shown the recording.
 */
#include "replay/ui/go_to_time_dlg.h"

#include <QMouseEvent>
#include <QPainter>

#include "platform/facekit/facekit.h"
#include "platform/facekit/skin_access.h"
#include "platform/win/message_box.h"
#include "replay/ui/replay_dlg.h"

namespace replay {

namespace {

// Control ids of the combo boxes: month, day, hour, minute, second, camera.
constexpr int kComboIds[] = {1012, 1013, 1014, 1015, 1016, 1011};
constexpr int kTextCameraNotPermitted = 61;

void FillNumbers(skinctl::CSkinComboBox& combo, int first, int last) {
  for (int n = first; n <= last; ++n) combo.addItem(QString::number(n));
}

}  // namespace

CGoToTimeDlg::CGoToTimeDlg(CReplayDlg& main, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), main_(main) {
  setObjectName("GoToTimeDlg");
  setWindowTitle(kWindowTitle);
  // If centring by the skin fails, the dialog at least takes the size of its background.
  if (!facekit::CenterDialogBySkinRect(*this, kItemGoToBack)) {
    QRect back;
    facekit::GetItemRect(kItemGoToBack, back);
    resize(back.size());
  }
  skin_ = facekit::GetSkinBitmap(kItemGoToBack);
  builder_.CreateNumSpinEdit(this, skin_, kItemGoToYear, year_);
  for (int i = 0; i < kCombos; ++i) {
    combos_[static_cast<size_t>(i)] = std::make_unique<skinctl::CSkinComboBox>();
    builder_.CreateCombo(this, skin_, kItemGoToFirstCombo + i, kComboIds[i], *combos_[static_cast<size_t>(i)]);
  }
  // Filled before SetEntries, which selects by index. Lists that start at 1 are one off from their
  // index: month 3 is index 2 and camera 1 is index 0, while hour 0 is index 0.
  FillNumbers(*combos_[kMonth], 1, 12);
  FillNumbers(*combos_[kDay], 1, 31);
  FillNumbers(*combos_[kHour], 0, 23);
  FillNumbers(*combos_[kMinute], 0, 59);
  FillNumbers(*combos_[kSecond], 0, 59);
  FillNumbers(*combos_[kCamera], 1, 32);
  GoToStart start;
  start.year = main.selectedYear(), start.month = main.selectedMonth(), start.day = main.selectedDay();
  start.hour = main.timelineHour(), start.minute = main.timelineMinute(), start.camera = main.currentCamera();
  start.now = win::GetLocalTime();
  SetEntries(Preselect(start));
}

CGoToTimeDlg::~CGoToTimeDlg() = default;

GoToEntries CGoToTimeDlg::Entries() const {
  GoToEntries e;
  e.year = static_cast<int>(year_.GetValue());
  e.month = combos_[kMonth]->currentIndex(), e.day = combos_[kDay]->currentIndex();
  e.hour = combos_[kHour]->currentIndex(), e.minute = combos_[kMinute]->currentIndex();
  e.second = combos_[kSecond]->currentIndex(), e.camera = combos_[kCamera]->currentIndex();
  return e;
}

void CGoToTimeDlg::SetEntries(const GoToEntries& e) {
  year_.SetValue(static_cast<float>(e.year));
  combos_[kMonth]->setCurrentIndex(e.month), combos_[kDay]->setCurrentIndex(e.day);
  combos_[kHour]->setCurrentIndex(e.hour), combos_[kMinute]->setCurrentIndex(e.minute);
  combos_[kSecond]->setCurrentIndex(e.second), combos_[kCamera]->setCurrentIndex(e.camera);
}

void CGoToTimeDlg::OnOK() {
  const GoToTarget target = TargetOf(year_.GetValue(), Entries());
  const int camera = target.camera;
  // The range is tested first because the camera then indexes the permissions; an empty choice in
  // a combo box has index -1.
  if (camera < 0 || camera >= 32 || main_.permission()[static_cast<size_t>(camera)] != 1) {
    win::MessageBox(facekit::GetSkinText(kTextCameraNotPermitted), kWindowTitle, win::MB_OK);
    return;
  }
  // The main window is asked to move only when a recording exists. If either step fails, the same
  // message appears and the dialog stays open for another entry.
  if (!main_.engine().HasRecordingAt(target.time, camera) || !main_.ShowTimeOnCamera(target.time, camera)) {
    win::MessageBox(facekit::GetSkinText(kTextNoRecording), kWindowTitle, win::MB_OK);
    return;
  }
  accept();
}

void CGoToTimeDlg::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  facekit::DrawItem(kItemGoToBack, painter);
  buttons_.Paint(painter);
}

void CGoToTimeDlg::mousePressEvent(QMouseEvent* event) {
  if (buttons_.Press(event->position().toPoint())) update();
}

void CGoToTimeDlg::mouseReleaseEvent(QMouseEvent* event) {
  const int item = buttons_.Release(event->position().toPoint());
  // Release has already cleared the pressed item, and the repaint is requested before OnOK can
  // open a message box.
  update();
  if (item == kItemGoToOk) OnOK();
  if (item == kItemGoToCancel) reject();
}

}  // namespace replay
