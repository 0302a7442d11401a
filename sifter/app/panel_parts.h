#pragma once
// What the Motion and TEXT panels share: the rows of the range (from and
// to, each a date and a time) and of the camera, the "CAM n" entries, and
// the keys a panel keeps from the dialog.

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QKeyEvent>
#include <QTimeEdit>
#include <optional>
#include <vector>

#include "platform/win/systime.h"

namespace sifter::app {

struct RangeRows {
  QDateEdit* fromDate;
  QTimeEdit* fromTime;
  QDateEdit* toDate;
  QTimeEdit* toTime;
  QComboBox* camera;

  // Both pickers at `start`, the to-time at the end of its hour.
  void SetRange(const win::SYSTEMTIME& start);
  // The end takes `endMilliseconds`, the start 0.
  void GetRange(win::SYSTEMTIME& start, win::SYSTEMTIME& end, int endMilliseconds) const;
  std::optional<int> GetCamera() const;
};

// Rows 0 to 2 of `grid`: "From :", "To :" and "Camera:" spanning `columns`
// columns after the label. The controls are named fromDate, fromTime,
// toDate, toTime and camera, after `prefix` when one is given
// ("text" + "FromDate").
RangeRows AddRangeRows(QWidget* panel, QGridLayout* grid, const QString& prefix, int columns);

// A camera list: "CAM n" (1-based) for each camera, its data the 0-based
// number; `selected` chosen when listed.
void FillCameraList(QComboBox& list, const std::vector<int>& cameras, int selected);

// Swallows the keys a panel must not pass to the dialog (Break, Enter,
// Pause, Escape); true when it did.
bool SwallowPanelKey(QKeyEvent* event);

}  // namespace sifter::app
