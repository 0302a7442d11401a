/*
 * Builds and reads the range and camera rows that a condition panel places at the top of its grid.
 * AddRangeRows creates the controls and returns pointers to them, SetRange and FillCameraList put
 * values in, and GetRange and GetCamera read them back when a search starts. The controls are
 * children of the panel, so a RangeRows owns nothing and may be copied.
 */
#include "sifter/app/panel_parts.h"

#include <QLabel>

#include "sifter/app/search_rules.h"
#include "sifter/app/skin_strings.h"

namespace sifter::app {
namespace {

// The pickers show whole seconds, so the millisecond comes from the caller and not from the edit:
// 14:59:59 with 999 covers the whole of that last second.
win::SYSTEMTIME PickedTime(const QDateEdit& date, const QTimeEdit& time, int milliseconds) {
  const QDate d = date.date();
  const QTime t = time.time();
  return win::MakeSystemTime(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), milliseconds);
}

void SetPickers(QDateEdit& date, QTimeEdit& time, const win::SYSTEMTIME& value) {
  date.setDate(QDate(value.wYear, value.wMonth, value.wDay));
  time.setTime(QTime(value.wHour, value.wMinute, value.wSecond, value.wMilliseconds));
}

QString NameOf(const QString& prefix, const QString& name) {
  return prefix.isEmpty() ? name : prefix + name.left(1).toUpper() + name.mid(1);
}

QLabel* Label(QWidget* panel, int text) { return new QLabel(QString::fromStdString(SkinStrings().Get(text)), panel); }

}  // namespace

void RangeRows::SetRange(const win::SYSTEMTIME& start) {
  SetPickers(*fromDate, *fromTime, start);
  SetPickers(*toDate, *toTime, EndOfHour(start));
}

void RangeRows::GetRange(win::SYSTEMTIME& start, win::SYSTEMTIME& end, int endMilliseconds) const {
  start = PickedTime(*fromDate, *fromTime, 0);
  end = PickedTime(*toDate, *toTime, endMilliseconds);
}

std::optional<int> RangeRows::GetCamera() const {
  // An empty list has no current entry; SearchRangeValid then refuses the search.
  if (camera->currentIndex() < 0) return std::nullopt;
  return camera->currentData().toInt();
}

RangeRows AddRangeRows(QWidget* panel, QGridLayout* grid, const QString& prefix, int columns) {
  RangeRows rows{new QDateEdit(panel), new QTimeEdit(panel), new QDateEdit(panel), new QTimeEdit(panel),
                 new QComboBox(panel)};
  for (QDateEdit* date : {rows.fromDate, rows.toDate}) {
    date->setDisplayFormat("yyyy-MM-dd");
    date->setCalendarPopup(true);
  }
  for (QTimeEdit* time : {rows.fromTime, rows.toTime}) time->setDisplayFormat("HH:mm:ss");
  rows.fromDate->setObjectName(NameOf(prefix, "fromDate"));
  rows.fromTime->setObjectName(NameOf(prefix, "fromTime"));
  rows.toDate->setObjectName(NameOf(prefix, "toDate"));
  rows.toTime->setObjectName(NameOf(prefix, "toTime"));
  rows.camera->setObjectName(NameOf(prefix, "camera"));
  grid->addWidget(Label(panel, kTextFrom), 0, 0);
  grid->addWidget(rows.fromDate, 0, 1);
  // `columns` must be at least 2: the date takes one column and the time the rest, so 2 leaves the
  // time a span of 1.
  grid->addWidget(rows.fromTime, 0, 2, 1, columns - 1);
  grid->addWidget(Label(panel, kTextTo), 1, 0);
  grid->addWidget(rows.toDate, 1, 1);
  grid->addWidget(rows.toTime, 1, 2, 1, columns - 1);
  grid->addWidget(Label(panel, kTextCameraLabel), 2, 0);
  grid->addWidget(rows.camera, 2, 1, 1, columns);
  return rows;
}

void FillCameraList(QComboBox& list, const std::vector<int>& cameras, int selected) {
  for (const int camera : cameras) {
    list.addItem(QStringLiteral("CAM %1").arg(camera + 1), camera);
    // Qt makes the first entry of an empty combo box current, so that one stays chosen when
    // `selected` is not listed.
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
      // Accepting the event keeps Qt from offering it to the parent widget.
      event->accept();
      return true;
    default:
      return false;
  }
}

}  // namespace sifter::app
