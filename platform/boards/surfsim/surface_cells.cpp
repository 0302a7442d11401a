#include "platform/boards/surfsim/surface_cells.h"

#include <initializer_list>

namespace surfsim {
namespace {

// A cell given in grid units (column, row, columns spanned, rows spanned).
tagSURF_RECT Grid(int grid, int column, int row, int span, int width, int height) {
  return tagSURF_RECT{column * width / grid, row * height / grid, (column + span) * width / grid,
                      (row + span) * height / grid};
}

}  // namespace

bool IsSplit(int split) {
  for (int known : {1, 4, 6, 9, 10, 16, 33})
    if (split == known) return true;
  return false;
}

tagSURF_RECT CellOf(int split, int position, int width, int height) {
  if (!IsSplit(split) || position < 0 || position >= split) return {};
  switch (split) {
    case 1: return Grid(1, 0, 0, 1, width, height);
    case 4: return Grid(2, position % 2, position / 2, 1, width, height);
    case 9: return Grid(3, position % 3, position / 3, 1, width, height);
    case 16: return Grid(4, position % 4, position / 4, 1, width, height);
    case 33: return Grid(6, position % 6, position / 6, 1, width, height);
    case 6: {
      // One 2 x 2 cell top left, then the right column and the bottom row.
      static const int kCells[6][3] = {{0, 0, 2}, {2, 0, 1}, {2, 1, 1}, {0, 2, 1}, {1, 2, 1}, {2, 2, 1}};
      return Grid(3, kCells[position][0], kCells[position][1], kCells[position][2], width, height);
    }
    case 10:
      // Two 2 x 2 cells across the top, eight small ones below.
      if (position < 2) return Grid(4, position * 2, 0, 2, width, height);
      return Grid(4, (position - 2) % 4, 2 + (position - 2) / 4, 1, width, height);
    default: return {};
  }
}

}  // namespace surfsim
