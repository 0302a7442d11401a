/*
 * Decides whether a picture differs enough from a reference inside chosen areas. SetAreas only
 * stores the areas; they reach the mask when Rebuild next runs, directly or through Setup.
 * ComputeBlockMeans then fills the current means and CountChangedBlocks compares them with the
 * reference, which Rebuild zeroes and TakeReference renews.
 */
#include "sifter/search_grid.h"

#include <algorithm>
#include <cstdlib>

namespace sifter {

void CSearchGrid::SetAreas(std::vector<PaneRect> areas, int paneWidth, int paneHeight) {
  areas_ = std::move(areas);
  // Kept at 1 or more because Rebuild divides by both.
  paneWidth_ = paneWidth > 0 ? paneWidth : 1;
  paneHeight_ = paneHeight > 0 ? paneHeight : 1;
}

void CSearchGrid::Setup(int width, int height) {
  if (width == width_ && height == height_) return;
  if (width > 0 && height > 0) {
    width_ = width;
    height_ = height;
  }
  Rebuild();
}

void CSearchGrid::Rebuild() {
  // Pixels past the last full block are left out: a width of 242 gives 60 columns.
  columns_ = width_ / kBlock;
  rows_ = height_ / kBlock;
  const size_t cells = static_cast<size_t>(columns_) * static_cast<size_t>(rows_);
  mask_.assign(cells, areas_.empty() ? 1 : 0);
  changed_.assign(cells, 0);
  reference_.assign(cells, 0);
  current_.assign(cells, 0);
  for (const PaneRect& a : areas_) {
    // The products first, then the divisions, remainders dropped.
    const int x0 = a.left * width_ / paneWidth_ / kBlock;
    const int x1 = a.right * width_ / paneWidth_ / kBlock;
    const int y0 = a.top * height_ / paneHeight_ / kBlock;
    const int y1 = a.bottom * height_ / paneHeight_ / kBlock;
    // Both edges are included and clipped to the map. The mask is bottom-up, so the top row, y =
    // 0, goes to row rows_ - 1.
    for (int y = std::max(y0, 0); y <= y1 && y < rows_; ++y)
      for (int x = std::max(x0, 0); x <= x1 && x < columns_; ++x)
        mask_[static_cast<size_t>(rows_ - y - 1) * columns_ + x] = 1;
  }
}

void CSearchGrid::ComputeBlockMeans(const uint8_t* picture, std::vector<uint8_t>& grey,
                                    bool flip) {
  const size_t stride = static_cast<size_t>(width_) * 3;
  grey.resize(stride * static_cast<size_t>(height_));
  for (size_t i = 0; i < grey.size(); i += 3) {
    const uint8_t g = static_cast<uint8_t>((picture[i] + picture[i + 1] + picture[i + 2]) / 3);
    grey[i] = grey[i + 1] = grey[i + 2] = g;
  }
  for (int r = 0; r < rows_; ++r) {
    for (int c = 0; c < columns_; ++c) {
      unsigned sum = 0;
      for (int y = r * kBlock; y < r * kBlock + kBlock; ++y) {
        const uint8_t* row = grey.data() + static_cast<size_t>(y) * stride + c * kBlock * 3;
        for (int x = 0; x < kBlock; ++x) sum += row[x * 3];
      }
      // A top-down picture has its rows turned over here, so that its means line up with the
      // bottom-up mask.
      const int index = (flip ? rows_ - r - 1 : r) * columns_ + c;
      current_[static_cast<size_t>(index)] = static_cast<uint8_t>(sum / (kBlock * kBlock));
    }
  }
}

bool CSearchGrid::CountChangedBlocks(int countThreshold, int changeThreshold) {
  // A threshold of 5 gives a limit of 10, so the 11th changed block ends the count. Blocks after
  // it keep their earlier changed_ value.
  const int limit = 2 * countThreshold;
  int n = 0;
  for (size_t i = 0; i < mask_.size(); ++i) {
    if (mask_[i] != 1) continue;
    const int d = std::abs(static_cast<int>(reference_[i]) - static_cast<int>(current_[i]));
    if (d > changeThreshold) {
      changed_[i] = 1;
      if (++n > limit) return true;
    } else {
      changed_[i] = 0;
    }
  }
  return false;
}

}  // namespace sifter
