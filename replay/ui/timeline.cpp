/*
 * Shows a day's recordings of four cameras as rows of hour cells and one hour as a bar of minute
 * cells, and turns clicks into database moves. LayoutCells has to run first, since painting and
 * hit-testing share its rectangles. A click on a recorded hour goes through SelectHour, loads the
 * minute marks and selects the first recorded minute; the marks then decide which minutes can be
 * clicked. The callbacks in owner_ give the main window's state and actions, whereas owner() is
 * the widget to repaint.
 */
#include "replay/ui/timeline.h"

#include <chrono>
#include <string>
#include <thread>

#include "platform/facekit/facekit.h"
#include "platform/recstore/mp4db.h"

namespace replay {

namespace {

constexpr int kHours = 24, kMinutes = 60, kRows = 4;
constexpr int kStopWaitMs = 500, kSoundStopWaitMs = 1000;
const QColor kSelectedRed = FromColorRef(0x0000FF);
const QColor kBandColor = FromColorRef(0x8080FF);

// The first cell must be the top left one and the last the bottom right one.
QRect Unite(const QRect& first, const QRect& last) { return QRect(first.topLeft(), last.bottomRight()); }

}  // namespace

CTimeline::CTimeline(EnginePort& engine, CDisplayManager& display, Owner owner)
    : engine_(engine), display_(display), owner_(std::move(owner)) {}

void CTimeline::LayoutCells() {
  hourCells_.clear();
  for (int row = 0; row < kRows; ++row) {
    QRect line;
    facekit::GetItemRect(kItemFirstHourRow + row, line);
    // Qualified because the member function of the same name hides the free one. Cells are stored
    // row by row, so row 2, hour 5 is at index 53.
    const std::vector<QRect> cells = replay::LayoutCells(line, kHours);
    hourCells_.insert(hourCells_.end(), cells.begin(), cells.end());
  }
  // Taking front and back requires that the layout produced at least one cell.
  hourArea_ = Unite(hourCells_.front(), hourCells_.back());
  QRect bar;
  facekit::GetItemRect(kItemMinuteBar, bar);
  minuteCells_ = replay::LayoutCells(bar, kMinutes);
  minuteArea_ = Unite(minuteCells_.front(), minuteCells_.back());
  QRect mark;
  if (facekit::GetItemRect(kItemMarkSize, mark)) markSize_ = QSize(mark.x() + mark.width(), mark.y() + mark.height());
  SetRect(hourArea_.united(minuteArea_));
}

QRect CTimeline::HourCell(int row, int hour) const {
  const size_t index = static_cast<size_t>(row * kHours + hour);
  // An index out of range, or a call before LayoutCells, gives an empty rectangle, which contains
  // no point.
  return row >= 0 && row < kRows && hour >= 0 && hour < kHours && index < hourCells_.size() ? hourCells_[index]
                                                                                             : QRect();
}

QRect CTimeline::MinuteCell(int minute) const {
  return minute >= 0 && minute < static_cast<int>(minuteCells_.size()) ? minuteCells_[static_cast<size_t>(minute)]
                                                                        : QRect();
}

uint8_t CTimeline::DayCell(int camera, int hour) const {
  if (camera < 0 || camera >= 32 || hour < 0 || hour >= kHours) return 0;
  return dayTable_[static_cast<size_t>(camera * kHours + hour)];
}

void CTimeline::SetGroup(int group) {
  row_ = hour_ = previousRow_ = previousHour_ = -1;
  const TimelineGroup shown = SelectGroup(group, owner_.channels(), display_.cameraOrder());
  // OnButtonUp passes group_ plus or minus one without a range check, so the group kept is the one
  // SelectGroup returns.
  group_ = shown.group;
  cameras_ = shown.cameras;
  RedrawHours();
}

void CTimeline::SetPosition(int hour, int minute, int camera) {
  // Comes before LoadMinuteMarks, which asks the owner for the hour to load.
  owner_.setHourAndCamera(hour, camera);
  LoadMinuteMarks(camera);
  previousHour_ = hour_, previousMinute_ = minute_, previousRow_ = row_;
  hour_ = hour;
  minute_ = minute;
  // Groups are four cameras wide: camera 6 falls on row 2.
  row_ = camera % kRows;
  RedrawHours();
  RedrawMinutes();
}

bool CTimeline::LoadMinuteMarks(int camera) {
  if (camera < 0 || camera >= 32) return false;
  // Cleared first so that marks of the previous hour do not linger; a camera outside 0 to 31
  // returns earlier and leaves the old marks in place.
  minuteMarks_.fill(0);
  return engine_.LoadMinuteInformation(owner_.hour(), camera, minuteMarks_);
}

void CTimeline::StopIfPlaying(int waitMs) {
  if (!owner_.playing()) return;
  owner_.stopPlay();
  // Blocks the calling thread for the whole wait, and only when something was playing.
  std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
}

// Prepares the display and the owner for an hour of a camera, depending on the view mode. It
// leaves row_ and hour_ to the caller. On false the camera is not permitted, but playback has
// already been stopped.
bool CTimeline::SelectHour(int hour, int camera) {
  StopIfPlaying(kStopWaitMs);
  if (!owner_.permitted(camera)) return false;
  const int mode = owner_.viewMode();
  if (mode == 2) {
    if (owner_.restartThumbnails) owner_.restartThumbnails(camera);
  } else if (mode == 1) {
    display_.ClearSelection();
    owner_.setHourAndCamera(hour, camera);
    engine_.ChangeMoveFirstPosition(0, camera);
    display_.SelectView(camera);
  } else if (mode == 0) {
    display_.ClearSelection();
    // Only a single screen has to switch to the clicked camera; with several screens the layout
    // stays.
    if (display_.splitCount() < 2) {
      display_.ShowSingle(camera);
      display_.SelectView(camera);
    }
    owner_.setHourAndCamera(hour, camera);
  }
  RedrawHours();
  return true;
}

void CTimeline::SelectMinute(int minute) {
  owner_.stopPlay();
  previousMinute_ = minute_;
  // The minute counts as selected even when the engine is closed or the mode allows no move, since
  // those tests come later.
  minute_ = minute;
  const std::array<int, 3> date = owner_.date();
  win::SYSTEMTIME time{};
  time.wYear = static_cast<uint16_t>(date[0]);
  time.wMonth = static_cast<uint16_t>(date[1]);
  time.wDay = static_cast<uint16_t>(date[2]);
  time.wHour = static_cast<uint16_t>(owner_.hour());
  time.wMinute = static_cast<uint16_t>(minute);
  const int mode = owner_.viewMode();
  if (!engine_.IsOpen() || (mode != 0 && mode != 1)) return;
  if (!engine_.MoveFirstAndShow(soundMode_, owner_.currentCamera(), recstore::kFirstOfMinute, time)) return;
  // The move above was for one camera; with several screens the walk is widened to every camera
  // again, 32 meaning all.
  if (mode == 0 && display_.splitCount() > 1) engine_.ChangeMoveFirstPosition(0, 32);
}

void CTimeline::SyncSelection() {
  const int camera = owner_.currentCamera();
  row_ = camera >= 0 ? camera % kRows : -1;
  hour_ = owner_.hour();
  RedrawHours();
}

void CTimeline::ClearSelection() {
  minute_ = hour_ = row_ = previousMinute_ = previousHour_ = previousRow_ = -1;
  RedrawHours();
  RedrawMinutes();
}

void CTimeline::RedrawHours() {
  if (owner() != nullptr) owner()->update(hourArea_);
}

void CTimeline::RedrawMinutes() {
  if (owner() != nullptr) owner()->update(minuteArea_);
}

void CTimeline::ShowSoundActivity(bool on) {
  soundLamp_ = on;
  if (owner() != nullptr) facekit::RepaintItem(kItemSoundLamp, *owner(), on ? facekit::Look::Pressed : facekit::Look::Normal);
}

bool CTimeline::MoveToTime(const win::SYSTEMTIME& time, int camera, int kind) {
  owner_.stopPlay();
  // False covers both a closed engine and a failed move. Playback is stopped in either case.
  return engine_.IsOpen() && engine_.MoveFirstAndShow(soundMode_, camera, kind, time);
}

void CTimeline::OnPaint(QPainter& painter) {
  for (int row = 0; row < kRows; ++row) {
    facekit::DrawItemText(kItemFirstCameraNumber + row, painter, std::to_string(cameras_[row] + 1));
  }
  facekit::DrawItem(soundMode_ == 2 ? kItemSoundLamp : kItemSoundSwitch, painter);
  facekit::DrawItem(kItemPreviousGroup, painter, pressed_ == kItemPreviousGroup ? facekit::Look::Pressed : facekit::Look::Normal);
  facekit::DrawItem(kItemNextGroup, painter, pressed_ == kItemNextGroup ? facekit::Look::Pressed : facekit::Look::Normal);
  painter.save();
  painter.setPen(Qt::NoPen);
  for (int row = 0; row < kRows; ++row) {
    // A camera without permission keeps its number beside the row, but its recordings are not
    // shown.
    if (!owner_.permitted(cameras_[row])) continue;
    for (int hour = 0; hour < kHours; ++hour) {
      if (const std::optional<QColor> colour = CellColor(DayCell(cameras_[row], hour))) {
        painter.fillRect(HourCell(row, hour), *colour);
      }
    }
  }
  for (int minute = 0; minute < kMinutes; ++minute) {
    if (const std::optional<QColor> colour = CellColor(minuteMarks_[static_cast<size_t>(minute)])) {
      painter.fillRect(MinuteCell(minute), *colour);
    }
  }
  // Painted after the marks so that the selected minute covers its own mark's colour.
  if (minute_ >= 0) painter.fillRect(MinuteCell(minute_), kSelectedRed);
  PaintSelection(painter);
  painter.restore();
}

// With several screens in mode 0 the frame spans the hour's column over all four rows; in mode 2
// it spans the camera's whole day. The red mark on the cell itself is drawn in every mode.
void CTimeline::PaintSelection(QPainter& painter) const {
  if (row_ < 0 || hour_ < 0) return;
  const int mode = owner_.viewMode();
  auto frame = [&painter](const QRect& band) {
    painter.setPen(kBandColor);
    painter.setBrush(Qt::NoBrush);
    // A one-pixel pen draws the right and bottom edges just outside the rectangle, so it is shrunk
    // by one to stay within the cells.
    painter.drawRect(band.adjusted(0, 0, -1, -1));
    painter.setPen(Qt::NoPen);
  };
  if (mode == 0 && display_.splitCount() > 1) frame(Unite(HourCell(0, hour_), HourCell(kRows - 1, hour_)));
  if (mode == 2) frame(Unite(HourCell(row_, 0), HourCell(row_, kHours - 1)));
  const QRect cell = HourCell(row_, hour_);
  painter.setBrush(kSelectedRed);
  painter.drawEllipse(QRect(QPoint(cell.center().x() - markSize_.width() / 2, cell.center().y() - markSize_.height() / 2),
                            markSize_));
}

void CTimeline::OnButtonDown(QPoint point) {
  for (int item : {kItemPreviousGroup, kItemNextGroup}) {
    if (!facekit::HitTest(item, point)) continue;
    // During playback a press only stops it. pressed_ stays unset, so changing the group takes
    // another press.
    if (owner_.playing()) {
      StopIfPlaying(kStopWaitMs);
      return;
    }
    pressed_ = item;
    if (owner() != nullptr) facekit::RepaintItem(item, *owner(), facekit::Look::Pressed);
    return;
  }
}

void CTimeline::OnButtonUp(QPoint point) {
  const int mode = owner_.viewMode();
  if (pressed_ >= 0) {
    const int item = pressed_;
    pressed_ = -1;
    if (owner() != nullptr) facekit::RepaintItem(item, *owner(), facekit::Look::Normal);
    owner_.stopPlay();
    // SetGroup also drops the selected row and hour, as they belonged to the cameras shown before.
    SetGroup(group_ + (item == kItemPreviousGroup ? -1 : 1));
    if (mode == 0) {
      display_.ShowGroup(display_.splitCount(), group_);
      if (display_.splitCount() == 1) owner_.frameShownCleared();
    }
    RedrawHours();
  }
  for (int row = 0; row < kRows; ++row) {
    for (int hour = 0; hour < kHours; ++hour) {
      const int camera = cameras_[row];
      if (!HourCell(row, hour).contains(point) || !IsRecordedCell(DayCell(camera, hour))) continue;
      if (!SelectHour(hour, camera)) continue;
      // Follows SelectHour, which in modes 0 and 1 has given the owner the new hour that the load
      // uses.
      LoadMinuteMarks(camera);
      if (mode == 0 || mode == 1) {
        for (int minute = 0; minute < kMinutes; ++minute) {
          // Only the first recorded minute is selected: with marks at 12 and 40 it is 12.
          if (!IsRecordedCell(minuteMarks_[static_cast<size_t>(minute)])) continue;
          SelectMinute(minute);
          break;
        }
      }
      previousRow_ = row_, previousHour_ = hour_;
      row_ = row, hour_ = hour;
      if (display_.splitCount() > 1) engine_.ClearCameraPositions();
      RedrawHours();
      RedrawMinutes();
    }
  }
  // Minute clicks have an effect only in modes 0 and 1, the same two in which SelectMinute moves
  // the engine.
  if (mode != 0 && mode != 1) return;
  for (int minute = 0; minute < kMinutes; ++minute) {
    if (!MinuteCell(minute).contains(point) || !IsRecordedCell(minuteMarks_[static_cast<size_t>(minute)])) continue;
    SelectMinute(minute);
    RedrawMinutes();
  }
}

void CTimeline::OnDoubleClick(QPoint point) {
  if (!facekit::HitTest(kItemSoundSwitch, point) || !owner_.checkFrameShown()) return;
  if (owner_.playing()) {
    // While playing, the double click only stops playback, with the longer wait, and leaves the
    // sound mode unchanged.
    StopIfPlaying(kSoundStopWaitMs);
    return;
  }
  if (!owner_.splitPanelActive()) return;
  // Switches between 0 and 2, and the owner is told after the new value is stored.
  soundMode_ = soundMode_ == 0 ? 2 : 0;
  owner_.soundModeChanged(soundMode_);
}

}  // namespace replay
