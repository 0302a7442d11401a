/*
 * Feeds the motion detector hand-made input in its two modes: board bitmaps with one bit per 16 x
 * 16 pixel cell, and raw pictures whose 4 x 4 pixel cells are compared with those of the picture
 * before. Results are bits: 1 for motion, 2 for a moved camera. Order matters with pictures,
 * because the first one after a new size only gives the baseline for the second. The last test
 * goes through DetectCameraMotion, which configures the detector itself and picks the mode from
 * the camera type.
 */
#include <gtest/gtest.h>

#include <vector>

#include "recorder/motion/camera_motion.h"
#include "recorder/motion/motion_detector.h"

namespace motion {

namespace {
using dvr::config::tagCAMERA_CONFIG;

// One zone covers the whole base area, so by default no cell is left out. Zones are in base
// coordinates, not picture pixels; a test that needs a smaller zone overwrites mdZones[0] before
// it configures the detector.
tagCAMERA_CONFIG Camera(int baseW, int baseH, int percent, int value = 10) {
  tagCAMERA_CONFIG c;
  c.mdBaseWidth = baseW;
  c.mdBaseHeight = baseH;
  c.mdPercent = percent;
  c.mdValue = value;
  c.mdCount = 1;
  c.mdZones[0] = {0, 0, baseW, baseH};
  return c;
}

// A board bitmap with the first `n` cells of the grid set.
std::vector<uint8_t> Bitmap(const CMotionDetector& d, int n) {
  // The size comes from the detector's grid, so callers configure it first. n must not exceed the
  // number of cells, as the loop does not check it.
  std::vector<uint8_t> bits(d.GetMaskSize(), 0);
  for (int i = 0; i < n; ++i) SetBitAt(bits.data(), i, true);
  return bits;
}

// The percent is multiplied by both scales and that many cells are enough: 2 x 2 x 2 = 8, so 8
// cells are motion and 7 are not. At percent 0 the product is 0, yet one cell is still needed,
// which the pair {0, 1} and {0, 0} pins down.
TEST(BoardMotionTest, EnoughZoneCellsScaledByTheBaseMakeMotion) {
  struct Case { int percent, cells, expected; };
  // 704 x 480 on base 352 x 240: 44 x 30 cells, scale 2 x 2.
  const Case cases[] = {{2, 8, 1}, {2, 7, 0}, {0, 1, 1}, {0, 0, 0}, {1, 4, 1}, {1, 3, 0}};
  for (const auto& c : cases) {
    auto camera = Camera(352, 240, c.percent);
    CMotionDetector detector(&camera);
    detector.Configure(1, 0, 704, 480);
    ASSERT_EQ(detector.GetColumns(), 44);
    ASSERT_EQ(detector.GetRows(), 30);
    ASSERT_EQ(detector.GetGrid()->GetHorizontalScale(), 2);
    auto bits = Bitmap(detector, c.cells);
    EXPECT_EQ(detector.DetectBoardData(kMotionWanted, bits.data(), static_cast<int>(bits.size())),
              c.expected)
        << "percent " << c.percent << " cells " << c.cells;
  }
}

TEST(BoardMotionTest, OnlyZoneCellsCountAndTheBitmapComesBackMasked) {
  auto camera = Camera(352, 240, 0);
  // On the 44-column grid, base column 176 becomes pixel 352 and so cell column 22. Cells 0 to 9
  // of the bitmap below lie outside the zone, cell 43 inside.
  camera.mdZones[0] = {176, 0, 352, 240};  // right half
  CMotionDetector detector(&camera);
  detector.Configure(1, 0, 704, 480);
  auto bits = Bitmap(detector, 10);  // left edge of row 0
  int length = static_cast<int>(bits.size());
  EXPECT_EQ(detector.DetectBoardData(kMotionWanted, bits.data(), length), 0);
  // The caller's buffer is changed only when motion is reported, so a caller may read it as a
  // zone-masked map only after a result of 1.
  EXPECT_EQ(bits, Bitmap(detector, 10));  // untouched without motion
  SetBitAt(bits.data(), 43, true);        // right edge of row 0
  EXPECT_EQ(detector.DetectBoardData(kMotionWanted, bits.data(), length), 1);
  std::vector<uint8_t> masked(bits.size(), 0);
  SetBitAt(masked.data(), 43, true);
  EXPECT_EQ(bits, masked);
  // MD_Compare: the zones no longer matter.
  camera.mdCompare = 1;
  CMotionDetector whole(&camera);
  whole.Configure(1, 0, 704, 480);
  // Cell 0 lies outside the right-half zone and gave no motion above; with mdCompare set it is
  // enough by itself.
  auto left = Bitmap(whole, 1);
  EXPECT_EQ(whole.DetectBoardData(kMotionWanted, left.data(), length), 1);
}

// The zone's right side equals the picture's width: base 352 becomes pixel 704, which is cell
// column 44 on a board grid whose last column is 43. Taken as a column of its own, it would spill
// into column 0 of the next row, which is why cell (0, 1) is checked.
TEST(ZoneMaskTest, AZoneAtTheRightEdgeStaysInItsRows) {
  // Both cell sizes are tried, as the last column differs: 43 with 16-pixel board cells, 175 with
  // 4-pixel picture cells.
  for (int board : {1, 0}) {
    auto camera = Camera(352, 240, 0);
    camera.mdZones[0] = {300, 0, 352, 40};
    CMotionDetector detector(&camera);
    detector.Configure(board, 1, 704, 480);
    int last = detector.GetColumns() - 1;
    EXPECT_TRUE(detector.IsZoneCell(last, 0)) << board;
    EXPECT_FALSE(detector.IsZoneCell(0, 1)) << board;
    EXPECT_FALSE(detector.IsZoneCell(0, 0)) << board;
  }
}

// The picture size is scaled by the base, so a zero side has no usable scale. Detection must then
// answer 0 even with all bits set and both results asked for (3 = motion and camera move). A
// detector without a config must also accept Configure.
TEST(ZoneMaskTest, ABaseWithAZeroSideLeavesTheDetectorUnconfigured) {
  for (auto [w, h] : {std::pair{0, 240}, std::pair{352, 0}}) {
    auto camera = Camera(w, h, 0);
    CMotionDetector detector(&camera);
    detector.Configure(1, 0, 704, 480);
    EXPECT_FALSE(detector.IsConfigured());
    uint8_t bits[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(detector.DetectBoardData(3, bits, 4), 0);
  }
  CMotionDetector none(nullptr);
  none.Configure(1, 0, 704, 480);
  EXPECT_EQ(none.GetInterval(), 0);
}

TEST(BoardMotionTest, FourOfFiveSampleCellsMeanTheCameraMoved) {
  auto camera = Camera(352, 240, 0);
  CMotionDetector detector(&camera);
  detector.Configure(1, 0, 352, 240);  // 22 x 15 cells
  const int cols = 22, rows = 15;
  // Cells one row in from the top and bottom plus the midpoint of the first and last index. With
  // 22 x 15 cells they are 23, 43, 287, 307 and (307 + 23) / 2 = 165, which is column 11, row 7.
  const int samples[5] = {cols + 1, 2 * cols - 1, (rows - 2) * cols + 1,
                          (rows - 2) * cols + cols - 1, ((rows - 2) * cols + cols - 1 + cols + 1) / 2};
  for (int hits : {3, 4, 5}) {
    std::vector<uint8_t> bits(detector.GetMaskSize(), 0);
    for (int i = 0; i < hits; ++i) SetBitAt(bits.data(), samples[i], true);
    // Board data allows one sample cell to stay still; raw pictures need all five, as the picture
    // test further down shows.
    int expected = hits >= 4 ? 2 : 0;
    EXPECT_EQ(detector.DetectBoardData(kCameraMoveWanted, bits.data(),
                                       static_cast<int>(bits.size())),
              expected)
        << hits;
  }
}

// A 24-bit picture, bottom row first; cells are 4 x 4 pixels counted from
// the bottom.
struct Picture {
  // The members are initialised in this order. Rows follow each other without padding, which
  // matches the size the detector is given.
  int w, h;
  std::vector<uint8_t> bytes;
  Picture(int w_, int h_, uint8_t level) : w(w_), h(h_), bytes(size_t(w_) * h_ * 3, level) {}
  // All three bytes get the same level, so the cell's mean is exactly that level. The cell must
  // lie inside the picture; nothing here checks it.
  void Cell(int col, int row, uint8_t level) {
    for (int y = row * 4; y < row * 4 + 4; ++y)
      for (int x = col * 4; x < col * 4 + 4; ++x)
        for (int k = 0; k < 3; ++k) bytes[(size_t(y) * w + x) * 3 + k] = level;
  }
};

// With percent 3 the limit is 2 x 3 = 6 cells, which must be exceeded: 6 changed cells give 0 and
// 7 give 1. The cell that moves by exactly MD_Value would turn the first case into 7 if it were
// counted.
TEST(PictureMotionTest, MoreThanTwicePercentChangedCellsMakeMotion) {
  auto camera = Camera(352, 240, 3, 10);
  for (int changed : {6, 7}) {
    CMotionDetector detector(&camera);
    detector.Configure(0, 0, 352, 240);
    Picture before(352, 240, 100), after(352, 240, 100);
    // Odd columns 1, 3, 5 and so on leave an unchanged cell between two changed ones. A change of
    // 11 is too large for the edge rule, which drops only changes under 8.
    for (int i = 0; i < changed; ++i) after.Cell(2 * i + 1, 5, 111);  // +11 > MD_Value
    after.Cell(30, 5, 110);  // +10 is not above MD_Value
    EXPECT_EQ(detector.DetectPicture(kMotionWanted, 0, before.bytes.data(), before.bytes.size()), 0)
        << "the first picture only primes";
    EXPECT_EQ(detector.DetectPicture(kMotionWanted, 0, after.bytes.data(), after.bytes.size()),
              changed == 7 ? 1 : 0)
        << changed;
  }
}

// The zone cell moves by 5, above the value 3, so alone it is motion at percent 0. When the cell
// to its left moves by 30, the 5 counts as the fringe of that edge and is dropped, although the
// neighbour itself is outside the zone.
TEST(PictureMotionTest, ASmallChangeBesideAnEdgeIsNotMotion) {
  auto camera = Camera(352, 240, 0, 3);
  camera.mdZones[0] = {40, 220, 44, 224};  // one cell: column 10, row 4 from the bottom
  for (bool edge : {false, true}) {
    CMotionDetector detector(&camera);
    detector.Configure(0, 0, 352, 240);
    ASSERT_TRUE(detector.IsZoneCell(10, 4));
    Picture before(352, 240, 100), after(352, 240, 100);
    after.Cell(10, 4, 105);
    ASSERT_FALSE(detector.IsZoneCell(9, 4));
    if (edge) after.Cell(9, 4, 130);  // outside the zone, but a neighbour
    detector.DetectPicture(kMotionWanted, 0, before.bytes.data(), before.bytes.size());
    EXPECT_EQ(detector.DetectPicture(kMotionWanted, 0, after.bytes.data(), after.bytes.size()),
              edge ? 0 : 1);
  }
}

TEST(PictureMotionTest, AllFiveSamplesBeyondTheThresholdMeanTheCameraMoved) {
  auto camera = Camera(352, 240, 0);
  const int cols = 88, rows = 60;
  const int samples[5] = {cols + 1, 2 * cols - 1, (rows - 2) * cols + 1,
                          (rows - 2) * cols + cols - 1, ((rows - 2) * cols + cols - 1 + cols + 1) / 2};
  for (int hits : {4, 5}) {
    CMotionDetector detector(&camera);
    detector.Configure(0, 0, 352, 240);
    Picture before(352, 240, 100), after(352, 240, 100);
    // The sample index splits into column and row: 175 % 88 = 87 and 175 / 88 = 1. The change of
    // 100 is well above the threshold of 50 passed below.
    for (int i = 0; i < hits; ++i) after.Cell(samples[i] % cols, samples[i] / cols, 200);
    detector.DetectPicture(kCameraMoveWanted, 50, before.bytes.data(), before.bytes.size());
    EXPECT_EQ(detector.DetectPicture(kCameraMoveWanted, 50, after.bytes.data(), after.bytes.size()),
              hits == 5 ? 2 : 0);
  }
}

TEST(PictureMotionTest, ASizeChangeStartsOverAndShortPicturesAreRefused) {
  auto camera = Camera(352, 240, 0, 3);
  CMotionDetector detector(&camera);
  detector.Configure(0, 1, 352, 240);
  std::vector<uint8_t> a(352 * 240 * 2, 10), b(352 * 240 * 2, 90);
  EXPECT_EQ(detector.DetectPicture(1, 0, a.data(), a.size()), 0);
  EXPECT_EQ(detector.DetectPicture(1, 0, b.data(), b.size()), 1);
  EXPECT_EQ(detector.DetectPicture(1, 0, b.data(), b.size() - 1), 0);
  // The new size must drop the old baseline. Were the picture of 90s still compared with, the next
  // one of 10s would count as motion instead of 0.
  detector.Configure(0, 1, 176, 120);
  EXPECT_EQ(detector.DetectPicture(1, 0, a.data(), 176 * 120 * 2), 0);
  EXPECT_EQ(detector.DetectPicture(1, 0, b.data(), 176 * 120 * 2), 1);
}

TEST(CameraMotionTest, TheCameraTypeChoosesBoardDataOrPictures) {
  auto camera = Camera(352, 240, 0, 3);
  CMotionDetector detector(&camera);
  // 22 x 15 cells are 330 bits, so 330 / 8 + 1 = 42 bytes.
  std::vector<uint8_t> bits(22 * 15 / 8 + 1, 0);
  EXPECT_EQ(DetectCameraMotion(nullptr, camera, 1, 0, 352, 240, bits.data(), bits.size()), -1);
  EXPECT_EQ(DetectCameraMotion(&detector, camera, 0, 0, 352, 240, bits.data(), bits.size()), -1);
  // One set bit is enough, because the zone covers everything and the percent is 0.
  bits[0] = 0x80;
  EXPECT_EQ(DetectCameraMotion(&detector, camera, 1, 0, 352, 240, bits.data(), bits.size()), 1);
  // The same detector now changes from board data to pictures, so the first picture only sets the
  // baseline and the second reports the change from 10 to 90.
  camera.type = 1;  // a network camera: raw pictures, CheckCheat as threshold
  std::vector<uint8_t> a(352 * 240 * 3, 10), b(352 * 240 * 3, 90);
  EXPECT_EQ(DetectCameraMotion(&detector, camera, 1, 0, 352, 240, a.data(), a.size()), 0);
  EXPECT_EQ(DetectCameraMotion(&detector, camera, 1, 0, 352, 240, b.data(), b.size()), 1);
}

}  // namespace

}  // namespace motion
