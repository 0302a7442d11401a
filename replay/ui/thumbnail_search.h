#pragma once
// CThumbnailSearch: view mode 2, finding a moment of one camera by pictures:
// level 0 the first picture of each of the day's 24 hours, level 1 of the
// six ten-minute blocks of an hour, level 2 of the ten minutes of a block,
// level 3 the camera alone at a minute (plain playback). A view is taken
// for a finer level only when its cell was found and holds a valid frame.

#include <array>
#include <functional>
#include <string>

#include "platform/win/systime.h"
#include "replay/ui/display_manager.h"

namespace replay {

class CThumbnailSearch {
 public:
  // Moves the database to a time of a camera (kind 1 the hour's first
  // frame, 2 the minute's) and shows its frame; false when none.
  using MoveToTime = std::function<bool(const win::SYSTEMTIME& time, int camera, int kind)>;

  CThumbnailSearch(CDisplayManager& display, MoveToTime move);

  // A new search of a day and camera, from the 24 hours.
  void Start(int year, int month, int day, int camera);
  // Builds a level from the view clicked (its frame's time); false, and
  // nothing changed, when the view is refused.
  bool Build(int level, int view, bool force);
  // Finer: level + 1 (at most 3); coarser: level - 1 (at least 0), forced.
  bool StepLevel(bool finer, int view);

  int level() const { return level_; }
  int camera() const { return camera_; }
  void SetCamera(int camera) { camera_ = camera; }
  const std::string& caption() const { return caption_; }
  bool hourFound(int hour) const { return hour >= 0 && hour < 24 && hours_[static_cast<size_t>(hour)]; }
  bool blockFound(int block) const { return block >= 0 && block < 6 && blocks_[static_cast<size_t>(block)]; }
  bool minuteFound(int i) const { return i >= 0 && i < 10 && minutes_[static_cast<size_t>(i)]; }

 private:
  // The clicked view's valid frame time, or none.
  bool ViewTime(int view, win::SYSTEMTIME& time) const;
  win::SYSTEMTIME At(int hour, int minute) const;
  void LayOut(int level, int count, int columns);

  CDisplayManager& display_;
  MoveToTime move_;
  int level_ = -1;
  int camera_ = 0;
  win::SYSTEMTIME searched_{};  // the day, and the hour and minute chosen
  std::array<bool, 24> hours_{};
  std::array<bool, 6> blocks_{};
  std::array<bool, 10> minutes_{};
  std::string caption_;
};

}  // namespace replay
