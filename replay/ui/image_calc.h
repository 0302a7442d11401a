#pragma once
// CImageCalc: the main window's calendar. It picks a day and marks the days
// of the shown month that hold recordings; a click on a day and a change of
// the shown month are told to the main window, which answers with
// SelectDate and MarkRecordedDays.

#include <QCalendarWidget>
#include <QImage>
#include <array>
#include <filesystem>
#include <functional>
#include <string>

namespace replay {

class CImageCalc : public QCalendarWidget {
 public:
  explicit CImageCalc(QWidget* parent = nullptr);

  // Marks day index 0..30 of the shown month as holding recordings or not.
  void MarkDay(int dayIndex, bool recorded);
  bool marked(int dayIndex) const { return dayIndex >= 0 && dayIndex < 31 && marks_[dayIndex]; }
  // "%d-%d-%d" (year, month, day): shows and selects that date.
  void SetDateText(const std::string& text);
  const std::string& dateText() const { return dateText_; }
  // The date last clicked.
  int GetYear() const { return selectedDate().year(); }
  int GetMonth() const { return selectedDate().month(); }
  int GetDay() const { return selectedDate().day(); }
  // The picture drawn behind the days; false when the file does not load.
  bool SetPicture(const std::filesystem::path& file);
  void UsePicture(bool use);
  bool usesPicture() const { return usePicture_ && !picture_.isNull(); }

  // A day was clicked; the shown month changed (year, month).
  void SetDayClicked(std::function<void()> handler) { dayClicked_ = std::move(handler); }
  void SetMonthChanged(std::function<void(int year, int month)> handler) { monthChanged_ = std::move(handler); }

 protected:
  void paintCell(QPainter* painter, const QRect& rect, QDate date) const override;

 private:
  std::array<bool, 31> marks_{};
  std::string dateText_;
  QImage picture_;
  bool usePicture_ = false;
  std::function<void()> dayClicked_;
  std::function<void(int, int)> monthChanged_;
};

}  // namespace replay
