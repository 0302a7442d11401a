#pragma once
// The panels of the main window that are not built yet, with the operations
// the main window calls on them: the timeline and the calendar (their
// drawing is the day's recorded hours only), the split panel, the
// database-source panel, the tools panel and the image-processing panel
// (no buttons of their own yet).

#include <array>
#include <cstdint>
#include <string>

#include "replay/ui/skin_panel.h"

namespace replay {

// The timeline: four rows of 24 hour cells for a group of four cameras.
class CTimeline : public CSkinPanel {
 public:
  void SetGroup(int group, int channelCount);
  int GetGroup() const { return group_; }
  void SetPosition(int hour, int minute, int camera);
  void ClearSelection();
  void SetDayTable(const std::array<uint8_t, 768>& table) { dayTable_ = table; }
  void ClearDayTable() { dayTable_.fill(0); }
  void SetSoundMode(int mode) { soundMode_ = mode; }
  void ShowSoundActivity(bool on) { soundLamp_ = on; }
  bool soundLamp() const { return soundLamp_; }
  void OnPaint(QPainter& painter) override;
  int selectedHour() const { return hour_; }
  int selectedMinute() const { return minute_; }

 private:
  int group_ = 0, hour_ = -1, minute_ = -1, row_ = -1;
  int soundMode_ = 0;
  bool soundLamp_ = false;
  std::array<uint8_t, 768> dayTable_{};
};

// The calendar: the selected date and the marks of the recorded days.
class CImageCalc {
 public:
  void SetDateText(const std::string& text) { dateText_ = text; }
  const std::string& dateText() const { return dateText_; }
  void MarkDay(int dayIndex, bool recorded) {
    if (dayIndex >= 0 && dayIndex < 31) marks_[dayIndex] = recorded;
  }
  bool marked(int dayIndex) const { return dayIndex >= 0 && dayIndex < 31 && marks_[dayIndex]; }
  void SetShown(bool shown) { shown_ = shown; }
  bool shown() const { return shown_; }

 private:
  std::string dateText_;
  std::array<bool, 31> marks_{};
  bool shown_ = true;
};

class CSplitPanel : public CPlainPanel {
 public:
  void SetActive(bool active) { active_ = active; }
  void ShowSelected(int split) { selected_ = split; }
  int selected() const { return selected_; }
  void SetEnabled(bool enabled) { enabled_ = enabled; }

 private:
  bool active_ = false, enabled_ = true;
  int selected_ = 1;
};

class CDbSourcePanel : public CPlainPanel {};
class CToolsPanel : public CPlainPanel {};
class CImagePanel : public CPlainPanel {};

}  // namespace replay
