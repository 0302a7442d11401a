/*
 * Shows a month calendar that circles the days holding recordings and can draw a picture behind
 * its cells. Clicks and page changes leave through two optional callbacks, while a date set
 * through SetDateText runs with signals blocked and reaches neither. The marks belong to the page
 * shown, so a page change made by the user clears them before the month callback can set new ones.
 */
#include "replay/ui/image_calc.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QTableView>
#include <cstdio>

namespace replay {

namespace {

const QColor kRecordedMark(0xD0, 0x30, 0x30);

}  // namespace

CImageCalc::CImageCalc(QWidget* parent) : QCalendarWidget(parent) {
  setObjectName("ReplayCalendar");
  setGridVisible(true);
  setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
  connect(this, &QCalendarWidget::clicked, this, [this](QDate) {
    if (dayClicked_) dayClicked_();
  });
  connect(this, &QCalendarWidget::currentPageChanged, this, [this](int year, int month) {
    marks_.fill(false);
    if (monthChanged_) monthChanged_(year, month);
    update();
  });
}

// Indexes are zero-based: the 1st of the month is 0 and the 31st is 30. The cells are drawn by the
// table view inside the calendar, so that view's viewport is what needs the repaint.
void CImageCalc::MarkDay(int dayIndex, bool recorded) {
  if (dayIndex < 0 || dayIndex >= 31) return;
  marks_[dayIndex] = recorded;
  if (QAbstractItemView* days = findChild<QTableView*>()) days->viewport()->update();
}

void CImageCalc::SetDateText(const std::string& text) {
  int year = 0, month = 0, day = 0;
  if (std::sscanf(text.c_str(), "%d-%d-%d", &year, &month, &day) != 3) return;
  const QDate date(year, month, day);
  if (!date.isValid()) return;
  dateText_ = text;
  const QSignalBlocker quiet(this);  // showing a date is no click and no month change
  setSelectedDate(date);
  // With signals blocked the marks are not cleared here, so a caller that changes the month must
  // mark the days again.
  setCurrentPage(year, month);
}

bool CImageCalc::SetPicture(const std::filesystem::path& file) {
  return picture_.load(QString::fromStdString(file.string()));
}

void CImageCalc::UsePicture(bool use) {
  usePicture_ = use;
  update();
}

void CImageCalc::paintCell(QPainter* painter, const QRect& rect, QDate date) const {
  if (usesPicture()) painter->drawImage(rect, picture_, picture_.rect());
  QCalendarWidget::paintCell(painter, rect, date);
  // The grid also holds days of the neighbouring months, which would otherwise take the mark of
  // the same day number.
  const bool shownMonth = date.year() == yearShown() && date.month() == monthShown();
  if (!shownMonth || !marked(date.day() - 1)) return;
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setPen(QPen(kRecordedMark, 2));
  painter->setBrush(Qt::NoBrush);
  painter->drawEllipse(rect.adjusted(3, 2, -3, -2));
  painter->restore();
}

}  // namespace replay
