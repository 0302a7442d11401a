#pragma once
// CScreenLayout: where each camera shows for the current screen size (small,
// large, full) and split (1, 4, 6, 9, 10, 16 or 33 cells), the page shown
// and the camera of each cell. Cells are laid out as even grids of the
// screen rectangle (splits 6 and 10 with their big cells).

#include <array>

#include <QRect>

namespace recorder {

class CScreenLayout {
 public:
  static constexpr int kCells = 33;

  // Stores the facts and sets the three screen rectangles.
  void Init(int liveBoard, int videoStandard, int channelCount);
  void SetScreenRects(const QRect& small, const QRect& large, const QRect& full);

  // Makes the size current and lays the split's cells out over that size's
  // screen rectangle (or `area` when it is not empty); false for a split
  // outside the table.
  bool SetLayout(int screenSize, int split, const QRect& area = {});
  // The page becomes current; gives its first camera.
  int SetPage(int page);
  int NextPage() { return SetPage(page_ + 1); }

  int CellOfCamera(int camera) const;
  int CameraOfCell(int cell) const;
  QRect CellRect(int cell) const;
  int PageOfCamera(int camera) const;

  int split() const { return split_; }
  int page() const { return page_; }
  int firstCamera() const { return firstCamera_; }
  int screenSize() const { return screenSize_; }
  QRect ScreenRect(int size) const;

  static int SplitIndex(int split);

 private:
  void RebuildMap();
  const int* PageRow(int& count) const;

  std::array<QRect, 3> screens_{};
  std::array<QRect, kCells> cells_{};
  std::array<int, kCells> map_{};
  int channels_ = 16;
  int liveBoard_ = 0;
  int videoStandard_ = 0;
  int split_ = 0;
  int page_ = 0;
  int firstCamera_ = 0;
  int screenSize_ = 0;
};

}  // namespace recorder
