/*
 * Checks the two ways the renderer shows a picture: handed to a surface from a loaded library, or
 * scaled and painted into a QImage by the renderer itself. The function given to the constructor
 * decides whether the surface may be used, and Init settles the mode from it. DrawPicture then
 * follows that choice, and its result tells whether the view was painted. The pictures are built
 * in memory with known colours, so single pixels show orientation, conversion and refusal.
 */
#include "recorder/channel/renderer.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <vector>

#include "platform/boards/surfacer_binding.h"
#include "platform/win/tests/temp_root.h"
#include "common/shell/tests/qt_test_app.h"

namespace channel {
namespace {

// A folder whose surface library can't be loaded completely, for the test in which Init has to
// fail.
const std::filesystem::path kNoDeflate = SURF_NO_DEFLATE_DIR;

// Pixel format 0: B, G, R, bottom row first. The top half red, the bottom blue.
std::vector<uint8_t> RedOverBlue(int width, int height) {
  std::vector<uint8_t> picture(size_t(width) * height * 3);
  for (int row = 0; row < height; ++row) {   // row 0 is the bottom row
    // Rows count from the bottom, so the upper half of the picture is the later half of the
    // buffer.
    const bool top = row >= height / 2;
    for (int x = 0; x < width; ++x) {
      uint8_t* p = &picture[(size_t(row) * width + x) * 3];
      p[0] = top ? 0 : 255;
      p[2] = top ? 255 : 0;
    }
  }
  return picture;
}

std::vector<uint8_t> WhiteUyvy(int width, int height) {
  std::vector<uint8_t> picture(size_t(width) * height * 2);
  // Bytes run U, Y, V, Y: 128 is neutral chroma and 235 is white in video range.
  for (size_t i = 0; i < picture.size(); i += 2) {
    picture[i] = 128;
    picture[i + 1] = 235;
  }
  return picture;
}

class RendererTest : public ::testing::Test {
 protected:
  void SetUp() override { shell::testing::App(); }
  TempRoot root_;  // halvane.dat and the pictures are looked for here
};

TEST_F(RendererTest, WithoutTheWebGateItDrawsItselfAndKeepsTheRequestedMode) {
  CRenderer renderer([] { return false; }, {}, root_.path());
  ASSERT_EQ(renderer.Init(nullptr, 1, 1, true), 1);
  // The mode asked for was 1; with the gate closed the renderer works in mode 4 and remembers the
  // 1 separately.
  EXPECT_EQ(renderer.displayMode(), 4);
  EXPECT_EQ(renderer.requestedMode(), 1);
  EXPECT_FALSE(renderer.overlayActive());
  EXPECT_EQ(renderer.surface(), nullptr);
}

TEST_F(RendererTest, OverlayOpensTheSurfaceForTheSystem) {
  CRenderer renderer([] { return true; }, {}, root_.path());
  ASSERT_EQ(renderer.Init(nullptr, 1, 1, true), 1);
  EXPECT_TRUE(renderer.overlayActive());
  ASSERT_NE(renderer.surface(), nullptr);
  tagSURF_SURFACE_INFO info{};
  ASSERT_EQ(renderer.surface()->GetSurfaceParam(&info), 1);
  EXPECT_EQ(info.param.width, 720u);
  EXPECT_EQ(info.param.height, 576u);
  EXPECT_EQ(info.param.splitCount, 33u);
  EXPECT_EQ(info.param.surfaceMode, 3u);
  EXPECT_EQ(info.param.keyColour, 0x100010u);

  // Pictures of 2 bytes a pixel go to the surface; 24-bit ones are drawn.
  renderer.SetSplit(4);
  QImage view = renderer.CreateViewBitmap(176, 144);
  const auto uyvy = WhiteUyvy(352, 288);
  // False means that nothing was painted into the view, not that the picture was lost: the surface
  // counts one render and the view stays black.
  EXPECT_FALSE(renderer.DrawPicture(view, 0, 2, 1, uyvy.data(), 352, 288, uint32_t(uyvy.size())));
  // info is a snapshot, so it has to be fetched again to show the render and the split.
  renderer.surface()->GetSurfaceParam(&info);
  EXPECT_EQ(info.renders, 1u);
  EXPECT_EQ(info.split, 4u);
  EXPECT_EQ(view.pixelColor(88, 72), QColor(Qt::black));
  renderer.Close();
  EXPECT_FALSE(renderer.overlayActive());
}

TEST_F(RendererTest, NtscSixteenChannelsAndModeThree) {
  CRenderer renderer([] { return true; }, {}, root_.path());
  // Mode, video standard and channel flag all differ from the test above, and with them the
  // surface's mode, its height and its number of splits.
  ASSERT_EQ(renderer.Init(nullptr, 3, 0, false), 1);
  tagSURF_SURFACE_INFO info{};
  ASSERT_EQ(renderer.surface()->GetSurfaceParam(&info), 1);
  EXPECT_EQ(info.param.height, 480u);
  EXPECT_EQ(info.param.splitCount, 16u);
  EXPECT_EQ(info.param.surfaceMode, 0u);
}

TEST_F(RendererTest, OverlayWithoutACompleteLibraryFails) {
  CRenderer renderer([] { return true; }, kNoDeflate, root_.path());
  EXPECT_EQ(renderer.Init(nullptr, 1, 1, false), 0);
  EXPECT_FALSE(renderer.initialised());
}

TEST_F(RendererTest, PicturesAreScaledUprightIntoTheView) {
  CRenderer renderer([] { return false; }, {}, root_.path());
  ASSERT_EQ(renderer.Init(nullptr, 1, 0, false), 1);
  // An odd width, far smaller than the source; the check at x = 86 shows that the last column is
  // filled too.
  QImage view = renderer.CreateViewBitmap(87, 60);
  const auto rgb = RedOverBlue(352, 240);
  EXPECT_TRUE(renderer.DrawPicture(view, 5, 0, 0, rgb.data(), 352, 240, uint32_t(rgb.size())));
  // Red near the top of the view shows that the bottom-first rows were turned over.
  EXPECT_EQ(view.pixelColor(44, 5), QColor(255, 0, 0));
  EXPECT_EQ(view.pixelColor(44, 55), QColor(0, 0, 255));
  EXPECT_EQ(view.pixelColor(86, 55), QColor(0, 0, 255));

  // A picture of 2 bytes a pixel in the drawing mode is converted, not read as 24-bit.
  const auto uyvy = WhiteUyvy(352, 240);
  EXPECT_TRUE(renderer.DrawPicture(view, 5, 0, 1, uyvy.data(), 352, 240, uint32_t(uyvy.size())));
  EXPECT_GT(view.pixelColor(44, 55).blue(), 240);
  // Red is the telling check: the picture before left this pixel pure blue, so its blue was
  // already 255.
  EXPECT_GT(view.pixelColor(44, 55).red(), 240);

  // A picture shorter than its size is not drawn.
  view.fill(Qt::black);
  // One byte short of 352 * 240 * 3 = 253440 is enough to refuse the picture, and the black fill
  // shows the view untouched.
  EXPECT_FALSE(
      renderer.DrawPicture(view, 5, 0, 0, rgb.data(), 352, 240, uint32_t(rgb.size() - 1)));
  EXPECT_EQ(view.pixelColor(44, 30), QColor(Qt::black));
}

TEST_F(RendererTest, DecorationsOfTheCell) {
  CRenderer renderer([] { return false; }, {}, root_.path());
  ASSERT_EQ(renderer.Init(nullptr, 4, 0, false), 1);
  QImage view = renderer.CreateViewBitmap(200, 150);
  QPainter painter(&view);
  // The steps paint over one another in one view, so their order matters: the blue laid down here
  // is what the later mask checks compare with.
  renderer.DrawNoVideo(painter, view.rect(), "NO VIDEO", false);
  EXPECT_EQ(view.pixelColor(10, 10), QColor(0, 0, 255));
  renderer.DrawHighlight(painter, view.rect(), true);
  // The highlight lies inside the cell: this point is 11 pixels in from the last column and the
  // last row.
  EXPECT_EQ(view.pixelColor(188, 138), QColor(255, 0, 0));
  renderer.FillMask(painter, QRect(0, 0, 20, 20));
  EXPECT_EQ(view.pixelColor(10, 10), QColor(Qt::black));
  renderer.FillMask(painter, QRect(-5, 30, 20, 20));  // a negative corner is no mask
  EXPECT_EQ(view.pixelColor(5, 35), QColor(0, 0, 255));
  renderer.PaintBackground(painter, nullptr);  // no window: nothing to fill
  // An empty text still has its background filled, here with green.
  renderer.DrawCenteredText(painter, QRect(0, 100, 200, 50), "", Qt::red, Qt::AlignCenter, 0x00FF00);
  EXPECT_EQ(view.pixelColor(100, 120), QColor(0, 255, 0));
  renderer.DrawBorder(painter, view.rect());
  EXPECT_EQ(view.pixelColor(199, 20), QColor(Qt::black));
  const int lines = renderer.DrawOverlayText(painter, view.rect(), 0.0f, 0.5f, Qt::yellow, "A",
                                             QFont());
  EXPECT_GT(lines, 0);
  EXPECT_LT(lines, 10);
}

}  // namespace
}  // namespace channel
