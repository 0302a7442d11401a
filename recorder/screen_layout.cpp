/*
 * Works out the cell rectangles and the camera shown in each cell. SetLayout places the cells, and
 * SetPage looks up the page's first camera in tables chosen by split and channel count; a page set
 * or a changed split refills the map that the lookups read. Init must come before SetPage, because
 * it stores the channel count without rebuilding the map. SetScreenRects must come before a
 * SetLayout without its own area. A new split keeps the old page and first camera until SetPage is
 * called.
 */
#include "recorder/screen_layout.h"

#include <iterator>

namespace recorder {

namespace {

constexpr int kSplitTable[] = {1, 4, 6, 9, 10, 16, 33};

// First cameras of the pages of each split (index as kSplitTable).
constexpr int kPages1[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
constexpr int kPages4[] = {0, 4, 8, 12};
constexpr int kPages9[] = {0, 8};
constexpr int kPages16[] = {0};
constexpr int kPages1Of32[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                               16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31};
constexpr int kPages4Of32[] = {0, 4, 8, 12, 16, 20, 24, 28};
// The last page steps back to 26 so that its six cells end at camera 31; the tables for 9 and 10
// cells do the same.
constexpr int kPages6Of32[] = {0, 6, 12, 18, 24, 26};
constexpr int kPages9Of32[] = {0, 9, 18, 23};
constexpr int kPages10Of32[] = {0, 10, 20, 22};
constexpr int kPages16Of32[] = {0, 16};
constexpr int kPages33Of32[] = {0};

struct Row {
  const int* pages;
  int count;
};

template <size_t N>
constexpr Row RowOf(const int (&pages)[N]) {
  return {pages, static_cast<int>(N)};
}

// Splits 6 and 10 borrow the pages of 4 and 9, so their pages overlap. Split 33 has no pages here.
constexpr Row kRows[] = {RowOf(kPages1), RowOf(kPages4), RowOf(kPages4), RowOf(kPages9),
                         RowOf(kPages9), RowOf(kPages16), {nullptr, 0}};
constexpr Row kRowsOf32[] = {RowOf(kPages1Of32), RowOf(kPages4Of32),  RowOf(kPages6Of32),
                             RowOf(kPages9Of32), RowOf(kPages10Of32), RowOf(kPages16Of32),
                             RowOf(kPages33Of32)};

QRect GridCell(const QRect& area, int columns, int rows, int column, int row, int spanColumns = 1,
               int spanRows = 1) {
  // Each edge is computed from the whole area, so neighbours meet without gaps and the remainder
  // is spread: a width of 100 in three columns gives 33, 33 and 34.
  const int left = area.left() + area.width() * column / columns;
  const int top = area.top() + area.height() * row / rows;
  const int right = area.left() + area.width() * (column + spanColumns) / columns;
  const int bottom = area.top() + area.height() * (row + spanRows) / rows;
  // QRect's corner points are inclusive, hence the minus 1.
  return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

}  // namespace

int CScreenLayout::SplitIndex(int split) {
  for (size_t i = 0; i < std::size(kSplitTable); ++i) {
    if (kSplitTable[i] == split) return static_cast<int>(i);
  }
  return -1;
}

void CScreenLayout::Init(int liveBoard, int videoStandard, int channelCount) {
  liveBoard_ = liveBoard;
  videoStandard_ = videoStandard;
  channels_ = channelCount;
}

void CScreenLayout::SetScreenRects(const QRect& small, const QRect& large, const QRect& full) {
  screens_ = {small, large, full};
}

QRect CScreenLayout::ScreenRect(int size) const {
  return size >= 0 && size < 3 ? screens_[size] : QRect();
}

bool CScreenLayout::SetLayout(int screenSize, int split, const QRect& area) {
  if (SplitIndex(split) < 0) return false;
  screenSize_ = screenSize >= 0 && screenSize < 3 ? screenSize : 0;
  const QRect screen = area.isEmpty() ? screens_[screenSize_] : area;
  cells_.fill(QRect());
  switch (split) {
    case 6:  // one big cell of 2 x 2 in a 3 x 3 grid, five small ones
      cells_[0] = GridCell(screen, 3, 3, 0, 0, 2, 2);
      cells_[1] = GridCell(screen, 3, 3, 2, 0);
      cells_[2] = GridCell(screen, 3, 3, 2, 1);
      for (int i = 0; i < 3; ++i) cells_[3 + i] = GridCell(screen, 3, 3, i, 2);
      break;
    case 10:  // two big cells of 2 x 2 on top of a 4 x 4 grid, eight small ones
      cells_[0] = GridCell(screen, 4, 4, 0, 0, 2, 2);
      cells_[1] = GridCell(screen, 4, 4, 2, 0, 2, 2);
      for (int i = 0; i < 8; ++i) cells_[2 + i] = GridCell(screen, 4, 4, i % 4, 2 + i / 4);
      break;
    default: {
      // 33 cells use a 6 x 6 grid and leave its last three places empty.
      const int side = split == 1 ? 1 : split == 4 ? 2 : split == 9 ? 3 : split == 16 ? 4 : 6;
      for (int i = 0; i < split; ++i) cells_[i] = GridCell(screen, side, side, i % side, i / side);
    }
  }
  if (split != split_) {
    split_ = split;
    RebuildMap();
  }
  return true;
}

const int* CScreenLayout::PageRow(int& count) const {
  const int index = SplitIndex(split_);
  if (index < 0) {
    count = 0;
    return nullptr;
  }
  const Row& row = channels_ == 32 ? kRowsOf32[index] : kRows[index];
  count = row.count;
  return row.pages;
}

int CScreenLayout::SetPage(int page) {
  int count = 0;
  const int* pages = PageRow(count);
  if (pages != nullptr) {
    // Falling back to page 0 is what makes NextPage wrap round.
    if (page < 0 || page >= count) page = 0;
    page_ = page;
    firstCamera_ = pages[page];
    // These tables reach up to 16 cameras; with 8, page 2 of split 4 would start at camera 8, so
    // page 0 is shown.
    if (channels_ != 32 && firstCamera_ >= channels_) page_ = firstCamera_ = 0;
  } else {
    page_ = firstCamera_ = page;
  }
  // With 16 channels this starts the second page at 7 instead of 8, so its nine cells show 7..15.
  if (liveBoard_ != 0 && split_ == 9 && page_ == 1) --firstCamera_;
  RebuildMap();
  return firstCamera_;
}

void CScreenLayout::RebuildMap() {
  const int n = channels_;
  const int f = firstCamera_;
  for (int s = 0; s < kCells; ++s) {
    int camera = f + s;
    if (s >= split_) {
      camera = -1;
    } else if (split_ == 9 && n == 8) {
      camera = f + s;
    } else if (split_ == 9 && liveBoard_ == 0 && n != 32) {
      // The ninth cell repeats the page's first camera: with 16 channels cell 8 shows camera 0 on
      // page 0 and camera 8 on page 1.
      if (page_ == 1 && camera >= n) camera = f;
      if (page_ == 0 && camera == 8) camera = f;
    } else if (camera >= n) {
      // Past the last camera the cells continue from camera 0: 16 channels, split 6, page 3 give
      // 12, 13, 14, 15, 0, 1.
      camera -= n;
    }
    map_[s] = camera;
  }
}

int CScreenLayout::CellOfCamera(int camera) const {
  for (int s = 0; s < split_ && s < kCells; ++s) {
    if (map_[s] == camera) return s;
  }
  return channels_ == 32 && camera == 32 ? 32 : -1;
}

int CScreenLayout::CameraOfCell(int cell) const {
  return cell >= 0 && cell < kCells ? map_[cell] : -1;
}

QRect CScreenLayout::CellRect(int cell) const {
  return cell >= 0 && cell < kCells ? cells_[cell] : QRect();
}

int CScreenLayout::PageOfCamera(int camera) const {
  int count = 0;
  const int* pages = PageRow(count);
  if (pages == nullptr) return 0;
  for (int p = 0; p < count; ++p) {
    // The last page has no upper end. Where pages overlap the later start wins: with 32 channels
    // and split 9, camera 25 gives page 3, though page 2 also shows it.
    const int end = p + 1 < count ? pages[p + 1] : 1 << 30;
    if (camera >= pages[p] && camera < end) return p;
  }
  return count - 1;
}

}  // namespace recorder
