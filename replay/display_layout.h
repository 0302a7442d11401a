#pragma once
// The display's layout rules apart from its windows: the split rectangles,
// the cameras of a page, the view a frame goes to, the caption and the cell
// grid of the small dialogs.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QRect>

#include "platform/recstore/records.h"

namespace replay {

using CameraOrder = std::array<int, 32>;
CameraOrder DefaultCameraOrder();  // 0..31

// The screens of a split of 1, 4, 9 or 16 (n x n cells of area / n); nullopt
// for any other count.
std::optional<std::vector<QRect>> SplitRects(int count, const QRect& area);

// The cameras a page shows: `count` screens of group `group` (the timeline's
// groups of four; count 32 pages a 32-channel system in two pages of 16).
std::vector<int> GroupCameras(int count, int group, const CameraOrder& order);

// The view of the next frame in the overview (view mode 1): the screens in
// turn, forward 0..count-1 and again, backward the other way; a target of
// -1 (none yet) starts forward at screen 0 and backward at the last screen.
int NextOverviewTarget(int target, int splitCount, bool backward);

// The view of a frame in the thumbnail search: by level 0 the hour, 1 the
// ten minutes, 2 the minute of ten, 3 the camera.
int ThumbnailTarget(int level, const recstore::tagSAVEPARAM& header);

// The cells of a thumbnail grid of `count` pictures in `columns` columns
// over the display area: each picture two thirds of its cell's height (20
// pixels less with 10 cells), the rest a gap below it, one pixel between
// neighbours and at the area's top left.
std::vector<QRect> ThumbnailGrid(const QRect& area, int count, int columns);

// "CAM%d %s %02d:%02d:%02d %03d " with the camera name (text mode 1), else
// without it; never longer than kMaxCaption characters (a long name is cut).
inline constexpr size_t kMaxCaption = 220;
std::string FrameCaption(const recstore::tagSAVEPARAM& header, int textMode, std::string_view cameraName);

// A small grid of cells: origin, cell size, gap, count, columns.
class CCellGrid {
 public:
  void Allocate(int count, int columns);
  void SetCellSize(int width, int height);
  void SetOrigin(int x, int y);
  void SetGap(int gap) { gap_ = gap; }
  // False when a size, the count or the columns is 0.
  bool Compute();
  // Leaves the rectangle alone outside 0..count-1.
  void GetRect(int index, QRect& rect) const;
  void Free();

 private:
  int x_ = 0, y_ = 0, width_ = 0, height_ = 0, gap_ = 0, count_ = 0, columns_ = 0;
  std::vector<QRect> cells_;
};

}  // namespace replay
