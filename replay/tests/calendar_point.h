#pragma once
// Where a test clicks a day of the calendar.

#include <QDate>
#include <QTableView>

#include "replay/ui/image_calc.h"

namespace replay::testing {

// The viewport point of a day of the shown month: the table's first row
// holds the day names, and a month beginning on the first day of the week
// is shown after a whole week of the month before.
inline QPoint DayPoint(CImageCalc& calendar, int day) {
  auto* days = calendar.findChild<QTableView*>();
  if (days == nullptr) return {};
  const QDate first(calendar.yearShown(), calendar.monthShown(), 1);
  const int lead = (first.dayOfWeek() - static_cast<int>(calendar.firstDayOfWeek()) + 7) % 7;
  const int offset = (lead == 0 ? 7 : lead) + day - 1;
  return days->visualRect(days->model()->index(1 + offset / 7, offset % 7)).center();
}

}  // namespace replay::testing
