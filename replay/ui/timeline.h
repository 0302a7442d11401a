#pragma once
// CTimeline: the panel below the display that shows, for a group of four
// cameras, which hours of the selected day hold recordings (rows of skin
// items 10-13, the camera numbers in items 4-7) and, for the selected hour
// and camera, which minutes do (item 14). A click on a recorded hour selects
// it and shows its first recorded minute; a click on a marked minute moves
// playback there. Items 50 and 51 step through the groups; a double click on
// item 33 switches the sound on and off.

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "replay/engine_port.h"
#include "replay/timeline_rules.h"
#include "replay/ui/display_manager.h"
#include "replay/ui/skin_panel.h"

namespace replay {

enum TimelineItem : int {
  kItemFirstCameraNumber = 4, kItemFirstHourRow = 10, kItemMinuteBar = 14, kItemMarkSize = 174,
  kItemPreviousGroup = 50, kItemNextGroup = 51, kItemSoundLamp = 32, kItemSoundSwitch = 33,
};

class CTimeline : public CSkinPanel {
 public:
  // What the timeline asks of the main window.
  struct Owner {
    std::function<int()> viewMode;
    std::function<bool(int camera)> permitted;
    std::function<bool()> playing;
    std::function<void()> stopPlay;  // stop and join
    std::function<int()> channels;
    // The selected date (year, month, day).
    std::function<std::array<int, 3>()> date;
    // The main window's hour and current camera.
    std::function<int()> hour;
    std::function<int()> currentCamera;
    std::function<void(int hour, int camera)> setHourAndCamera;
    std::function<void()> frameShownCleared;
    // The sound switch (double click on item 33); given the new mode.
    std::function<bool()> checkFrameShown;
    std::function<bool()> splitPanelActive;
    std::function<void(int mode)> soundModeChanged;
    // View mode 2: a new thumbnail search of the camera from the 24 hours.
    std::function<void(int camera)> restartThumbnails;
  };

  CTimeline(EnginePort& engine, CDisplayManager& display, Owner owner);

  // The cells from the skin: the hour rows, the minute bar and the mark size.
  void LayoutCells();
  void SetGroup(int group);
  int GetGroup() const { return group_; }
  const std::array<int, 4>& rowCameras() const { return cameras_; }
  // Loads the minute marks of the hour and camera and selects them.
  void SetPosition(int hour, int minute, int camera);
  void SelectMinute(int minute);
  bool SelectHour(int hour, int camera);
  bool LoadMinuteMarks(int camera);
  void SyncSelection();
  void ClearSelection();
  void ClearMinuteMarks() { minuteMarks_.fill(0); }
  void RedrawHours();
  void RedrawMinutes();
  void ShowSoundActivity(bool on);
  // Moves to a time of a camera and shows its frame (the thumbnail search).
  bool MoveToTime(const win::SYSTEMTIME& time, int camera, int kind);

  void SetDayTable(const std::array<uint8_t, 768>& table) { dayTable_ = table; }
  void ClearDayTable() { dayTable_.fill(0); }
  void SetSoundMode(int mode) { soundMode_ = mode; }
  int soundMode() const { return soundMode_; }
  bool soundLamp() const { return soundLamp_; }

  void OnPaint(QPainter& painter) override;
  void OnButtonDown(QPoint point) override;
  void OnButtonUp(QPoint point) override;
  void OnDoubleClick(QPoint point) override;

  int selectedHour() const { return hour_; }
  int selectedMinute() const { return minute_; }
  int selectedRow() const { return row_; }
  int pressed() const { return pressed_; }
  const std::array<uint8_t, 60>& minuteMarks() const { return minuteMarks_; }
  // Cells in the main window's coordinates (after LayoutCells).
  QRect HourCell(int row, int hour) const;
  QRect MinuteCell(int minute) const;

 private:
  uint8_t DayCell(int camera, int hour) const;
  void StopIfPlaying(int waitMs);
  void PaintSelection(QPainter& painter) const;

  EnginePort& engine_;
  CDisplayManager& display_;
  Owner owner_;
  std::array<uint8_t, 768> dayTable_{};
  std::array<uint8_t, 60> minuteMarks_{};
  std::vector<QRect> hourCells_;  // row-major: 4 rows of 24
  std::vector<QRect> minuteCells_;
  QRect hourArea_, minuteArea_;
  QSize markSize_{4, 12};
  int minute_ = -1, hour_ = -1, row_ = -1;
  int previousMinute_ = -1, previousHour_ = -1, previousRow_ = -1;
  int group_ = 0;
  std::array<int, 4> cameras_{0, 1, 2, 3};
  int pressed_ = -1;
  int soundMode_ = 0;
  bool soundLamp_ = false;
};

}  // namespace replay
