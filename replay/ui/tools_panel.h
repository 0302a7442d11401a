#pragma once
// CToolsPanel: the strip of tool buttons of the main window. A press is
// taken by the first item hit in three groups: the picture tools (42, 43,
// 45, 78, 44: only after a plain start, with one screen and a frame shown),
// then 46, 31, 79, then 81, 82, 83, 90, 91, 88. The pressed item acts on
// the release, wherever the button is released.

#include "replay/ui/display_manager.h"
#include "replay/ui/skin_panel.h"

namespace replay {

class CReplayDlg;

enum ToolItem : int {
  kItemCalendarButton = 31, kItemLeaveImage = 42, kItemEnterImage = 43, kItemSaveJpeg = 44, kItemPrint = 45,
  kItemExport = 46, kItemSearchProgram = 78, kItemGoTo = 79, kItemBurnCd = 81, kItemBackupTool = 82,
  kItemVerifyTool = 83, kItemViewMode = 88, kItemAddBookmark = 90, kItemBookmarks = 91,
};

class CToolsPanel : public CSkinPanel {
 public:
  CToolsPanel(CReplayDlg& main, CDisplayManager& display);

  int pressed() const { return pressed_; }
  // The print size chosen last (0 large, 1 medium, 2 small).
  int printSize() const { return printSize_; }

  void OnPaint(QPainter& painter) override;
  void OnButtonDown(QPoint point) override;
  void OnButtonUp(QPoint point) override;
  void OnMouseMove(QPoint point) override;

 private:
  int HitPictureTool(QPoint point, bool& refused) const;
  void Act(int item);

  CReplayDlg& main_;
  CDisplayManager& display_;
  int pressed_ = -1;
  int printSize_ = 0;
};

}  // namespace replay
