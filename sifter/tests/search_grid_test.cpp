// The grid and the change count: areas to cells (bottom-up), thresholds,
// the zero reference of a first frame, drift, and a size change.
#include <gtest/gtest.h>

#include "sifter/search_grid.h"

namespace sifter {
namespace {

// A flat grey picture of `w` x `h` with one 4x4 block (column c, row r from
// the top of the picture) of another grey.
std::vector<uint8_t> Picture(int w, int h, uint8_t grey, int c = -1, int r = -1, uint8_t block = 0) {
  std::vector<uint8_t> p(static_cast<size_t>(w) * h * 3, grey);
  if (c >= 0)
    for (int y = r * 4; y < r * 4 + 4; ++y)
      for (int x = c * 4; x < c * 4 + 4; ++x)
        for (int k = 0; k < 3; ++k) p[(static_cast<size_t>(h - 1 - y) * w + x) * 3 + k] = block;
  return p;
}

int Marked(const CSearchGrid& g) {
  int n = 0;
  for (uint8_t m : g.mask()) n += m;
  return n;
}

TEST(SearchGrid, AreasBecomeCellsBottomUp) {
  CSearchGrid g;
  g.SetAreas({}, 352, 240);
  g.Setup(352, 240);
  EXPECT_EQ(g.columns(), 88);
  EXPECT_EQ(g.rows(), 60);
  EXPECT_EQ(Marked(g), 88 * 60);  // no area: the whole picture

  // One cell at the picture's top-left is the first cell of the top row,
  // stored last (row 0 is the bottom).
  g.SetAreas({{0, 0, 0, 0}}, 352, 240);
  g.Rebuild();
  EXPECT_EQ(Marked(g), 1);
  EXPECT_EQ(g.mask()[59 * 88], 1);

  // Dragged to the pane's right and bottom edge: the last column and row, nothing beyond.
  g.SetAreas({{348, 236, 352, 240}}, 352, 240);
  g.Rebuild();
  EXPECT_EQ(Marked(g), 1);
  EXPECT_EQ(g.mask()[87], 1);

  // Pane co-ordinates scale to the picture: a 704 x 480 picture, the same area.
  g.SetAreas({{0, 0, 7, 7}}, 352, 240);
  g.Setup(704, 480);
  EXPECT_EQ(Marked(g), 16);  // x 0..3, y 0..3
}

TEST(SearchGrid, ThresholdsReferenceAndDrift) {
  CSearchGrid g;
  std::vector<uint8_t> grey;
  g.SetAreas({}, 64, 64);
  g.Setup(64, 64);  // 16 x 16 blocks
  // The first frame against the zero reference: every block at 30 differs by 30.
  g.ComputeBlockMeans(Picture(64, 64, 30).data(), grey, false);
  EXPECT_TRUE(g.CountChangedBlocks(20, 20));
  g.TakeReference();
  // Sensitivity and Rate 100: one block differing by 1 is a hit.
  g.ComputeBlockMeans(Picture(64, 64, 30, 3, 3, 31).data(), grey, false);
  EXPECT_TRUE(g.CountChangedBlocks(0, 0));
  EXPECT_FALSE(g.CountChangedBlocks(20, 20));
  // 80 and 80: more than 40 blocks differing by more than 20.
  auto blocks = [&](int count, uint8_t value) {
    std::vector<uint8_t> p = Picture(64, 64, 30);
    for (int b = 0; b < count; ++b)
      for (int y = (b / 16) * 4; y < (b / 16) * 4 + 4; ++y)
        for (int x = (b % 16) * 4; x < (b % 16) * 4 + 4; ++x)
          for (int k = 0; k < 3; ++k) p[(static_cast<size_t>(y) * 64 + x) * 3 + k] = value;
    g.ComputeBlockMeans(p.data(), grey, false);
    return g.CountChangedBlocks(20, 20);
  };
  EXPECT_FALSE(blocks(40, 51));
  EXPECT_TRUE(blocks(41, 51));
  EXPECT_FALSE(blocks(41, 50));  // a change of 20 is not above 20
  // Drift of 5 a frame adds up: the reference moves only on a hit.
  int frames = 0;
  for (uint8_t v = 35; !blocks(256, v); v += 5) ++frames;
  EXPECT_EQ(frames, 4);  // 35..50 no hit, 55 differs by 25
  // A new frame size restarts from zero means.
  g.TakeReference();
  g.Setup(32, 32);
  EXPECT_EQ(g.reference(), std::vector<uint8_t>(64, 0));
}

TEST(SearchGrid, TopDownPicturesAreFlippedIntoBottomUpMeans) {
  CSearchGrid g;
  std::vector<uint8_t> grey;
  g.SetAreas({}, 16, 16);
  g.Setup(16, 16);
  // Block (0, 0) at the top of a bottom-up picture: the last row of means.
  std::vector<uint8_t> p = Picture(16, 16, 0, 0, 0, 200);
  g.ComputeBlockMeans(p.data(), grey, false);
  EXPECT_EQ(g.current()[12], 200);
  // The same bytes read as a top-down picture: the block is at the bottom.
  g.ComputeBlockMeans(p.data(), grey, true);
  EXPECT_EQ(g.current()[0], 200);
  EXPECT_EQ(grey[0], p[0]);
}

}  // namespace
}  // namespace sifter
