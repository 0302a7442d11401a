#pragma once
// CDisplayManager: the views of the display area, which camera each shows,
// and where a decoded frame goes (view mode 0 the frame's camera, 1 the
// screens in turn, 2 the thumbnail cell of its time).

#include <QRect>
#include <QString>
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "replay/display_layout.h"
#include "replay/ui/video_view.h"

namespace replay {

class CDisplayManager {
 public:
  // Tells the engine which cameras the screens show.
  using CameraListSink = std::function<void(const std::vector<int>& cameras)>;

  bool CreateViews(QWidget* parent, int count);
  void SetCameraListSink(CameraListSink sink) { cameraListSink_ = std::move(sink); }
  // Told the view selected (the text-data window shows its text).
  void SetSelectionSink(std::function<void(int view)> sink) { selectionSink_ = std::move(sink); }
  void SetDisplayRect(const QRect& rect) { area_ = rect; }
  const QRect& displayRect() const { return area_; }

  // Lays the screens out; false for a split other than 1, 4, 9, 16 ("Split Error").
  bool ShowCameras(int count, const std::vector<int>& cameras);
  bool ShowSplit(int count) { return ShowCameras(count, shown_); }
  bool ShowSingle(int camera) { return ShowCameras(1, {camera}); }
  bool ShowGroup(int count, int group);
  void ResetShownList();
  void SetSingleSize(int mode);
  int singleSizeMode() const { return singleSizeMode_; }
  // Leaves the one camera a double click enlarged (nothing to restore later).
  void EndSingleCamera() { savedSingle_ = false; }
  // The camera each view position shows in the splits (the view table).
  void SetCameraOrder(const CameraOrder& order) { order_ = order; }
  const std::vector<int>& shownCameras() const { return shown_; }

  // The view of the next frame and its caption; stores the frame there.
  // Gives the view number (the camera index of the view), -1 for none.
  int ShowFrame(ShownFrame frame);
  void ClearFrames();

  void SelectView(int view);
  // No view selected.
  void ClearSelection();
  void ToggleSingleCamera(int view);
  int selectedView() const { return selected_; }
  // The selected view's (or, in a single screen, the target's) text and the
  // camera of its frame.
  bool GetSelectedText(std::string& text, int& camera) const;
  // The frame of the selected view (or, in a single screen, of the one
  // shown); null when it has none.
  const ShownFrame* GetSelectedFrame() const;

  // The region selection of the image panel: while on, a rectangle drawn in
  // a view goes to the sink in picture co-ordinates.
  void SetRegionSelection(bool on) { regionSelection_ = on; }
  bool regionSelection() const { return regionSelection_; }
  void SetRegionSink(std::function<void(int camera, const PixelRect& rect)> sink) { regionSink_ = std::move(sink); }
  void RegionChosen(int camera, const PixelRect& rect) {
    if (regionSink_) regionSink_(camera, rect);
  }

  void SetViewMode(int mode) { viewMode_ = mode; }
  int viewMode() const { return viewMode_; }
  void SetDirection(bool backward) { backward_ = backward; }
  void SetTextMode(int mode) { textMode_ = mode; }
  int textMode() const { return textMode_; }
  void SetCameraName(int camera, std::string name);
  void SetOverlay(bool on);
  bool overlay() const { return overlay_; }
  int splitCount() const { return split_; }
  int target() const { return target_; }
  void SetTarget(int target) { target_ = target; }
  void SetThumbnailLevel(int level) { thumbnailLevel_ = level; }
  int thumbnailLevel() const { return thumbnailLevel_; }
  // Views 0.. laid out on the thumbnail cells, the others hidden.
  void ShowThumbnailCells(const std::vector<QRect>& cells);
  // Told a thumbnail view asked for the finer (left double click) or the
  // coarser level (right double click).
  void SetThumbnailStepSink(std::function<void(bool finer, int view)> sink) { thumbnailStepSink_ = std::move(sink); }
  void StepThumbnail(bool finer, int view) {
    if (viewMode_ == 2 && thumbnailStepSink_) thumbnailStepSink_(finer, view);
  }
  QString EmptyLabel(int viewNumber) const;

  CVideoView* view(int i) const { return i >= 0 && i < static_cast<int>(views_.size()) ? views_[i] : nullptr; }
  int viewCount() const { return static_cast<int>(views_.size()); }
  const CameraOrder& cameraOrder() const { return order_; }

 private:
  std::vector<CVideoView*> views_;
  CameraListSink cameraListSink_;
  std::function<void(int)> selectionSink_;
  std::function<void(int, const PixelRect&)> regionSink_;
  std::function<void(bool, int)> thumbnailStepSink_;
  bool regionSelection_ = false;
  QRect area_{0, 0, 640, 480};
  std::atomic<int> split_{1};  // read by the play thread (its speed table)
  std::vector<int> shown_ = std::vector<int>(DefaultCameraOrder().begin(), DefaultCameraOrder().end());
  CameraOrder order_ = DefaultCameraOrder();
  int target_ = 0;
  bool backward_ = false;
  int singleSizeMode_ = 2;
  int viewMode_ = 0;
  int selected_ = -1;
  int thumbnailLevel_ = -1;
  int textMode_ = 0;
  std::array<std::string, 32> names_;
  bool overlay_ = true;
  bool savedSingle_ = false;
  int savedSplit_ = 1;
  std::vector<int> savedShown_;
};

}  // namespace replay
