/*
 * Drives CSurfacerBinding through opening a surface, choosing a split, rendering U Y V Y pictures
 * into its cells and reading pixels and counters back. It also covers refusals: a failed bind,
 * unusable pictures and bitmaps, and a surface of no size. The last test needs no binding and
 * checks the geometry of surfsim::CellOf alone.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "platform/boards/surfacer_binding.h"
#include "platform/boards/surfsim/surface_cells.h"

namespace boards {
namespace {

const std::filesystem::path kVariants = DVR_BOARD_VARIANTS;

tagSURF_OPEN_PARAM PalParam() {
  tagSURF_OPEN_PARAM p{};
  p.surfaceMode = 3;
  p.one = 1;
  p.keyColour = SURF_KEY_COLOUR;
  p.width = 720;
  p.height = 576;
  p.splitCount = 33;
  p.colour = 0xFF0000;
  return p;
}

// A flat U Y V Y picture of one colour.
std::vector<uint8_t> Uyvy(int width, int height, uint8_t y, uint8_t u, uint8_t v) {
  std::vector<uint8_t> picture(size_t(width) * height * 2);
  // Four bytes carry two pixels, so width * height must be even or the last step would write past
  // the end; 352 x 288 gives 202,752 bytes.
  for (size_t i = 0; i < picture.size(); i += 4) {
    picture[i] = u;
    picture[i + 1] = y;
    picture[i + 2] = v;
    picture[i + 3] = y;
  }
  return picture;
}

TEST(SurfacerBinding, BindsOpensAndRendersIntoTheCell) {
  CSurfacerBinding surf;
  ASSERT_EQ(surf.Open(PalParam()), 1);
  ASSERT_EQ(surf.SetSplite(4), 1);
  tagSURF_RECT screen{10, 20, 730, 596};
  EXPECT_EQ(surf.Update(screen), 1);
  const auto white = Uyvy(352, 288, 235, 128, 128);
  EXPECT_EQ(surf.Render(3, 352, 288, white.data()), 1);
  EXPECT_EQ(surf.Render(4, 352, 288, white.data()), 0);  // split 4 has no position 4
  tagSURF_SURFACE_INFO info{};
  ASSERT_EQ(surf.GetSurfaceParam(&info), 1);
  EXPECT_EQ(info.width, 720u);
  EXPECT_EQ(info.height, 576u);
  EXPECT_EQ(info.split, 4u);
  // The refused picture is not counted, so two Render calls leave a count of 1.
  EXPECT_EQ(info.renders, 1u);
  EXPECT_EQ(info.screen.right, 730);
  EXPECT_EQ(info.param.splitCount, 33u);
  auto pixel = [&](int x, int y) { return info.pixels + (size_t(y) * info.width + x) * 3; };
  EXPECT_EQ(pixel(500, 400)[1], 255);  // bottom-right cell: white
  EXPECT_EQ(pixel(100, 100)[0], 16);   // top-left: still the key colour (B, G, R = 16, 0, 16)
  EXPECT_EQ(pixel(100, 100)[1], 0);
  surf.Close();
  EXPECT_FALSE(surf.IsBound());
  EXPECT_EQ(surf.Render(0, 352, 288, white.data()), 0);
}

TEST(SurfacerBinding, EveryEntryPointIsRequired) {
  CSurfacerBinding surf(kVariants / "surf_no_deflate");
  EXPECT_EQ(surf.Bind(), 0);
  EXPECT_EQ(surf.Bind(), 0) << "a second bind fails again";
  EXPECT_EQ(surf.Open(PalParam()), 0);
  CSurfacerBinding missing(kVariants / "no-such-folder");
  EXPECT_EQ(missing.Bind(), 0);
}

TEST(SurfacerBinding, BadPicturesAndBitmapsAreRefused) {
  CSurfacerBinding surf;
  ASSERT_EQ(surf.Open(PalParam()), 1);
  EXPECT_EQ(surf.Render(0, 0, 288, nullptr), 0);
  // The buffer holds only two bytes, so the width has to be refused before the pixels are read.
  EXPECT_EQ(surf.Render(0, 100000, 288, "x"), 0);
  EXPECT_EQ(surf.LoadBitmap("/no/such/rlogo1.bmp"), 0);
  tagSURF_OPEN_PARAM empty{};
  CSurfacerBinding again;
  EXPECT_EQ(again.Open(empty), 0);  // a surface of no size
}

TEST(SurfaceCells, SplitsCoverTheSurface) {
  for (int split : {1, 4, 6, 9, 10, 16, 33}) {
    long area = 0;
    for (int p = 0; p < split; ++p) {
      const tagSURF_RECT r = surfsim::CellOf(split, p, 720, 576);
      area += long(r.right - r.left) * (r.bottom - r.top);
    }
    const long whole = 720L * 576;
    // In the 6 x 6 grid, 33 cells of 120 x 96 cover 380,160 of the 414,720 pixels.
    if (split == 33)
      EXPECT_LT(area, whole);  // a 6 x 6 grid with three cells unused
    else
      EXPECT_EQ(area, whole) << "split " << split;
    // Positions run from 0 to split - 1; the one after the last gives a right edge of 0.
    EXPECT_EQ(surfsim::CellOf(split, split, 720, 576).right, 0);
  }
  // The large cell takes two thirds of each side, which leaves room for five of 240 x 192.
  const tagSURF_RECT big = surfsim::CellOf(6, 0, 720, 576);
  EXPECT_EQ(big.right, 480);
  EXPECT_EQ(big.bottom, 384);
}

}  // namespace

}  // namespace boards
