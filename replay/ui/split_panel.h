#pragma once
// CSplitPanel: the layout buttons of the main window (16-19: 1, 4, 9 or 16
// screens), the single screen's size (52 larger, 53 smaller), the text
// overlay (84) and the text-data window (188). A double click on the 4- or
// 9-screen button opens the camera-to-view assignment.

#include <array>

#include "replay/engine_port.h"
#include "replay/ui/display_manager.h"
#include "replay/ui/skin_panel.h"

namespace replay {

class CReplayDlg;

enum SplitItem : int {
  kItemLayout1 = 16, kItemLayout4 = 17, kItemLayout9 = 18, kItemLayout16 = 19, kItemLarger = 52,
  kItemSmaller = 53, kItemOverlay = 84, kItemTextWindow = 188,
};

class CSplitPanel : public CSkinPanel {
 public:
  CSplitPanel(CReplayDlg& main, CDisplayManager& display, EnginePort& engine);

  void SetActive(bool active) { active_ = active; }
  bool active() const { return active_; }
  void SetEnabled(bool enabled) { enabled_ = enabled; }
  // Shows layout index 1..4 (0: none) as the current one.
  void SetLayoutButton(int index);
  int layout() const { return layout_; }
  bool pageFlag() const { return page_; }
  bool overlay() const { return overlay_; }
  bool textWindow() const { return textWindow_; }
  int pressed() const { return pressed_; }

  // Moves the database's walk to a camera (32: every camera) and selects its
  // view; false when the database refuses.
  bool SelectCamera(int camera, int selector);

  void OnPaint(QPainter& painter) override;
  void OnButtonDown(QPoint point) override;
  void OnButtonUp(QPoint point) override;
  void OnDoubleClick(QPoint point) override;
  void OnMouseMove(QPoint point) override;

 private:
  bool Refused(int item) const;
  void ApplyLayoutButton(int item);
  void AfterAssignment();

  CReplayDlg& main_;
  CDisplayManager& display_;
  EnginePort& engine_;
  bool active_ = false, enabled_ = true;
  int pressed_ = -1;
  int layout_ = 1;
  int sizeMode_ = 2;
  bool page_ = false;
  bool overlay_ = true;
  bool textWindow_ = false;
};

}  // namespace replay
