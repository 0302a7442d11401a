#pragma once
// CPlayPanel: the play buttons of the main window (25 play, 26 reverse, 24
// fast forward, 23 fast reverse, 28 and 27 single steps, 191 stop, 20 and 21
// faster and slower, the speed number in 69). A press on a play button
// stops a running play or starts one; the thread itself is CPlayControl's.

#include <atomic>
#include <functional>
#include <string>

#include "replay/play_control.h"
#include "replay/play_speed.h"
#include "replay/ui/skin_panel.h"

namespace replay {

enum PlayItem : int {
  kItemFastReverse = 23, kItemFastForward = 24, kItemPlay = 25, kItemReverse = 26,
  kItemStepBack = 27, kItemStepForward = 28, kItemFaster = 20, kItemSlower = 21,
  kItemStop = 191, kItemSpeedNumber = 69,
};

class CPlayPanel : public CSkinPanel {
 public:
  struct Owner {
    std::function<bool()> checkFrameShown;  // shows its message when false
    std::function<int()> viewMode;
    std::function<bool()> thumbnailPlayable;  // view mode 2 at the one-camera level
    std::function<void(PlayState)> startPlay;  // the play or the sound thread
    std::function<void()> stopPlay;            // stop and join
    std::function<void(bool forward)> step;    // one single step
    std::function<void()> returnToSelectedMinute;
  };

  CPlayPanel(CPlayControl& control, PlaySettings settings, Owner owner);

  void OnPaint(QPainter& painter) override;
  void OnButtonDown(QPoint point) override;
  void OnButtonUp(QPoint point) override;

  void SetSoundMode(int mode) { soundMode_ = mode; }
  int soundMode() const { return soundMode_; }
  int GetSpeedStep(bool moreThanOneScreen) const;
  int speedIndex() const { return speedIndex_; }
  const std::string& speedText() const { return speedText_; }
  int pressed() const { return pressed_; }
  const PlaySettings& settings() const { return settings_; }

 private:
  CPlayControl& control_;
  PlaySettings settings_;
  Owner owner_;
  int pressed_ = -1;
  std::atomic<int> speedIndex_{kStartSpeedIndex};  // read by the play thread
  std::string speedText_ = SpeedText(kStartSpeedIndex);
  int soundMode_ = 0;
};

}  // namespace replay
