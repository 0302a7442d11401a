#pragma once
// The motion test of the search: a picture reduced to 4x4-pixel blocks of
// mean grey, compared with a reference inside the drawn areas. Maps are
// stored bottom-up (row 0 is the picture's bottom row).

#include <cstdint>
#include <vector>


namespace sifter {

// A drawn area in pane co-ordinates, its edges as dragged.
struct PaneRect {
  int left = 0, top = 0, right = 0, bottom = 0;
};

class CSearchGrid {
 public:
  static constexpr int kBlock = 4;

  // The areas in pane co-ordinates; none: the whole picture.
  void SetAreas(std::vector<PaneRect> areas, int paneWidth, int paneHeight);
  // A new frame size (or, with -1, -1, the same) rebuilds the maps and
  // clears them, reference included; the same size otherwise does nothing.
  void Setup(int width, int height);
  void Rebuild();

  // Grey means of a 24-bit picture (rows 3 x width bytes) into the current
  // means; `flip` for top-down pictures. The grey copy lands in `grey`.
  void ComputeBlockMeans(const uint8_t* picture, std::vector<uint8_t>& grey, bool flip);
  // More than 2 x countThreshold area blocks differing by more than
  // changeThreshold from the reference.
  bool CountChangedBlocks(int countThreshold, int changeThreshold);
  // After a hit the current means become the reference.
  void TakeReference() { reference_ = current_; }

  int columns() const { return columns_; }
  int rows() const { return rows_; }
  int width() const { return width_; }
  int height() const { return height_; }
  const std::vector<uint8_t>& mask() const { return mask_; }
  std::vector<uint8_t>& current() { return current_; }
  std::vector<uint8_t>& reference() { return reference_; }

 private:
  std::vector<PaneRect> areas_;  // left, top, right, bottom as given
  int paneWidth_ = 1, paneHeight_ = 1;
  int width_ = 0, height_ = 0;
  int columns_ = 0, rows_ = 0;
  std::vector<uint8_t> mask_, changed_, reference_, current_;
};

}  // namespace sifter
