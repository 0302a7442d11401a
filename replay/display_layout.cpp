/*
 * Works out where pictures go on the replay screen and which cameras fill them, along with the
 * caption of a frame. The free functions are pure calculations on their arguments. CCellGrid keeps
 * its settings between calls: Allocate, SetCellSize and SetOrigin come first, then Compute fills
 * the cells that GetRect hands out.
 */
#include "replay/display_layout.h"

#include <cstdio>

namespace replay {

CameraOrder DefaultCameraOrder() {
  CameraOrder order{};
  for (int i = 0; i < 32; ++i) order[i] = i;
  return order;
}

// Integer division leaves spare pixels uncovered at the right and bottom: an area 100 wide split
// in nine has columns of 33 and one pixel over.
std::optional<std::vector<QRect>> SplitRects(int count, const QRect& area) {
  int n = 0;
  switch (count) {
    case 1: return std::vector<QRect>{area};
    case 4: n = 2; break;
    case 9: n = 3; break;
    case 16: n = 4; break;
    default: return std::nullopt;
  }
  const int width = area.width() / n, height = area.height() / n;
  std::vector<QRect> rects;
  for (int i = 0; i < count; ++i) {
    rects.emplace_back(area.left() + (i % n) * width, area.top() + (i / n) * height, width, height);
  }
  return rects;
}

// A group stands for four cameras, and the start is moved back to the page holding its first one:
// count 16 with group 5 gives 20 / 16 * 16 = 16.
std::vector<int> GroupCameras(int count, int group, const CameraOrder& order) {
  const int g4 = group * 4;
  int from = 0, take = count;
  if (count == 32) {
    from = 16 * group;
    take = 16;
  } else if (count == 9) {
    const int page = g4 / 8;
    // Pages of nine step by eight so that four of them cover 32 cameras, sharing one at each
    // border: they start at 0, 7, 15 and 23.
    from = page == 0 ? 0 : page * 8 - 1;
  } else if (count == 1) {
    from = g4;
  } else if (count > 0) {
    from = (g4 / count) * count;
  }
  std::vector<int> cameras;
  // A page that runs past camera 31 comes back shorter, or empty.
  for (int i = 0; i < take && from + i >= 0 && from + i < 32; ++i) cameras.push_back(order[from + i]);
  return cameras;
}

// Wraps at both ends. A target of -1 leads forward to 0 and backward to the last position.
int NextOverviewTarget(int target, int splitCount, bool backward) {
  if (splitCount < 1) return 0;
  if (backward) {
    if (target < 0) target = 0;
    return target - 1 < 0 ? splitCount - 1 : target - 1;
  }
  return target + 1 >= splitCount ? 0 : target + 1;
}

// Each level narrows the time: for 14:47 they give 14, 4 and 7. Any other level picks by camera.
int ThumbnailTarget(int level, const recstore::tagSAVEPARAM& header) {
  switch (level) {
    case 0: return header.time.wHour;
    case 1: return header.time.wMinute / 10;
    case 2: return header.time.wMinute % 10;
    default: return header.camera;
  }
}

std::vector<QRect> ThumbnailGrid(const QRect& area, int count, int columns) {
  std::vector<QRect> cells;
  if (count <= 0 || columns <= 0) return cells;
  const int rows = count / columns;
  const int cellHeight = (area.height() - 2) / rows;
  const int pictureHeight = cellHeight * 2 / 3 - (count == 10 ? 20 : 0);
  // The gap is the third of the cell left below the picture: a cell height of 120 gives 80 and 40.
  const int gap = cellHeight - cellHeight * 2 / 3;
  // One pixel per column is held back for the space between neighbours: width 402 with 4 columns
  // gives 99, a step of 100.
  const int cellWidth = (area.width() - columns) / columns;
  int x = area.left() + 1, y = area.top() + 1;
  for (int i = 0; i < count; ++i) {
    if (i > 0 && i % columns == 0) {
      x = area.left() + 1;
      y += pictureHeight + gap;
    }
    cells.emplace_back(x, y, cellWidth, pictureHeight);
    x += cellWidth + 1;
  }
  return cells;
}

std::string FrameCaption(const recstore::tagSAVEPARAM& header, int textMode, std::string_view cameraName) {
  char time[48];
  std::snprintf(time, sizeof time, "%02d:%02d:%02d %03d ", header.time.wHour, header.time.wMinute,
                header.time.wSecond, header.time.wMilliseconds);
  std::string caption = "CAM" + std::to_string(header.camera + 1) + " ";
  if (textMode == 1) {
    // Room for a blank and the time is set aside first, so a long camera name is cut and the time
    // stays whole.
    const size_t room = kMaxCaption - caption.size() - 1 - std::char_traits<char>::length(time);
    caption.append(cameraName.substr(0, room));
  } else {
    caption += ' ';
  }
  caption += (textMode == 1 ? " " : "");
  caption += time;
  return caption.substr(0, kMaxCaption);
}

void CCellGrid::Allocate(int count, int columns) {
  count_ = count;
  columns_ = columns;
  cells_.assign(count > 0 ? count : 0, QRect());
}

void CCellGrid::SetCellSize(int width, int height) {
  width_ = width;
  height_ = height;
}

void CCellGrid::SetOrigin(int x, int y) {
  x_ = x;
  y_ = y;
}

// Each cell is placed from the one before it, so the order of the loop matters. A new row takes
// the origin's left edge again. On false the cells keep their earlier values.
bool CCellGrid::Compute() {
  if (width_ == 0 || height_ == 0 || count_ == 0 || columns_ == 0) return false;
  for (int i = 0; i < count_; ++i) {
    int left = x_, top = y_;
    if (i > 0) {
      const QRect& previous = cells_[i - 1];
      if (i % columns_ != 0) {
        left = previous.left() + previous.width() + gap_;
        top = previous.top();
      } else {
        top = previous.top() + previous.height() + gap_;
      }
    }
    cells_[i] = QRect(left, top, width_, height_);
  }
  return true;
}

// An index out of range leaves the caller's rectangle as it was.
void CCellGrid::GetRect(int index, QRect& rect) const {
  if (index >= 0 && index < static_cast<int>(cells_.size())) rect = cells_[index];
}

void CCellGrid::Free() {
  cells_.clear();
  // With the count at 0, Compute refuses to run until the next Allocate.
  count_ = 0;
}

}  // namespace replay
