#pragma once
// The cells of the simulated overlay surface for each split: even grids,
// with one big cell (split 6) or two (split 10) across the top. The
// recorder's default screen layout uses the same cells, so that the views
// lie over the surface's cells in overlay mode.

#include "platform/boards/surfacer_abi.h"

namespace surfsim {

// True for the splits the surface knows: 1, 4, 6, 9, 10, 16, 33.
bool IsSplit(int split);

// The cell of a layout position on a surface of width x height; an empty
// rectangle for a position the split does not have.
tagSURF_RECT CellOf(int split, int position, int width, int height);

}  // namespace surfsim
