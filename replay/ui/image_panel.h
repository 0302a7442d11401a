#pragma once
// CImagePanel: the image-processing buttons shown in the play panel's place
// while the operator improves the picture of one camera (36 sharpen, 37
// zoom by a region chosen in the view, 38 blur, 39 the unchanged picture,
// 40 grey, 41 undo, 186 brighter, 187 darker; 35 its area). Each step works
// on the panel's image stack and the result replaces the view's picture.

#include "replay/image_stack.h"
#include "replay/ui/display_manager.h"
#include "replay/ui/skin_panel.h"

namespace replay {

class CReplayDlg;

enum ImageItem : int {
  kItemImageArea = 35, kItemSharpen = 36, kItemZoom = 37, kItemBlur = 38, kItemUnchanged = 39,
  kItemGrey = 40, kItemUndo = 41, kItemBrighter = 186, kItemDarker = 187,
};

class CImagePanel : public CSkinPanel {
 public:
  CImagePanel(CReplayDlg& main, CDisplayManager& display);

  // Takes the picture of the display's selected camera; false when that
  // view has none. Region selection ends.
  bool LoadFromDisplay();
  bool loaded() const { return loaded_; }
  int camera() const { return camera_; }
  bool zoomSelection() const { return zoomSelection_; }
  void EndZoomSelection();
  // A region chosen in the view, in picture co-ordinates: zoomed and recorded.
  bool ZoomRegion(const PixelRect& rect);
  const CImageStack& stack() const { return stack_; }

  void OnPaint(QPainter& painter) override;
  void OnButtonDown(QPoint point) override;
  void OnButtonUp(QPoint point) override;
  void OnMouseMove(QPoint point) override;

 private:
  void ShowResult();

  CReplayDlg& main_;
  CDisplayManager& display_;
  CImageStack stack_;
  int pressed_ = -1;
  bool zoomSelection_ = false;
  bool loaded_ = false;
  int camera_ = -1;
};

}  // namespace replay
