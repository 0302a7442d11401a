/*
 * Checks that drawing straight into a cell's pixels gives the same image as drawing with a
 * QPainter. Each test copies one random background twice, draws one copy each way and compares the
 * whole images, so a pixel changed outside the drawn area fails as well. The random generators
 * have fixed seeds, which makes a failure repeatable.
 */
#include "recorder/channel/cell_pixels.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <random>

#include "common/shell/tests/qt_test_app.h"
#include "recorder/channel/renderer.h"

namespace channel {
namespace {

QImage RandomCell(std::mt19937& random, QSize size) {
  QImage cell(size, QImage::Format_RGB32);
  for (int y = 0; y < size.height(); ++y)
    for (int x = 0; x < size.width(); ++x) cell.setPixel(x, y, 0xff000000 | (random() & 0xffffff));
  return cell;
}

// Every alpha with colours up to it (premultiplied), fully transparent and
// fully opaque pixels among them.
QImage EveryAlpha(std::mt19937& random) {
  QImage stamp(32, 16, QImage::Format_ARGB32_Premultiplied);
  // The 512 pixels go through the 256 alphas twice: pixel 300 lies at column 12, row 9 and has
  // alpha 44, with colours from 0 to 44.
  for (int i = 0; i < 32 * 16; ++i) {
    const uint32_t alpha = i % 256;
    auto channel = [&] { return alpha ? random() % (alpha + 1) : 0; };
    stamp.setPixel(i % 32, i / 32, alpha << 24 | channel() << 16 | channel() << 8 | channel());
  }
  return stamp;
}

// The same pixels as the painter blends, for every alpha, over and partly
// off the cell's edges.
TEST(CellPixels, BlendsAsThePainterDoes) {
  std::mt19937 random(7);
  const QImage stamp = EveryAlpha(random);
  // The stamp is 32x16 and the cell 48x30: the first two places lie inside, the next two are cut
  // at the top left and bottom right, and the last two miss the cell.
  for (const QPoint at : {QPoint(0, 0), QPoint(5, 3), QPoint(-7, -2), QPoint(30, 20),
                          QPoint(50, 40), QPoint(-40, 0)}) {
    const QImage background = RandomCell(random, QSize(48, 30));
    QImage painted = background.copy();
    // The temporary painter ends with this statement, so the image is finished before it is
    // compared.
    QPainter(&painted).drawImage(at, stamp);
    QImage blended = background.copy();
    BlendPremultiplied(blended, at, stamp);
    EXPECT_EQ(blended, painted) << at.x() << "," << at.y();
  }
}

// A camera's title as the renderer stamps it (outlined, red while
// recording), written without a painter, shows as DrawTitle paints it.
TEST(CellPixels, TheTitleStampShowsAsDrawTitlePaintsIt) {
  shell::testing::App();
  std::mt19937 random(8);
  CRenderer renderer([] { return false; });
  for (const bool recording : {false, true}) {
    CRenderer::TitleStamp stamp;
    const QImage background = RandomCell(random, QSize(133, 114));
    QImage painted = background.copy();
    {
      // The block ends the painter before the image is compared.
      QPainter painter(&painted);
      QFont font = painter.font();
      // Must equal the size 10 given to StampTitle below, or the stamp would not fit the request.
      font.setPixelSize(10);
      painter.setFont(font);
      renderer.DrawTitle(painter, painted.rect(), "7 : Door", recording, true, stamp);
    }
    QImage stamped = background.copy();
    // A stamp serves only the title and recording state it was drawn for; otherwise the call fails
    // and leaves the image as it was.
    EXPECT_FALSE(renderer.StampTitle(stamped, "7 : Gate", recording, true, 10, stamp));
    EXPECT_FALSE(renderer.StampTitle(stamped, "7 : Door", !recording, true, 10, stamp));
    EXPECT_EQ(stamped, background);
    ASSERT_TRUE(renderer.StampTitle(stamped, "7 : Door", recording, true, 10, stamp));
    EXPECT_EQ(stamped, painted);
  }
}

TEST(CellPixels, TheBorderIsThePaintersBorder) {
  std::mt19937 random(9);
  shell::testing::App();
  CRenderer renderer([] { return false; });
  // In the tiny cells opposite border lines meet or fall together, where a separate edge loop
  // could go wrong.
  for (const QSize size : {QSize(133, 114), QSize(1, 1), QSize(2, 7)}) {
    const QImage background = RandomCell(random, size);
    QImage painted = background.copy();
    {
      QPainter painter(&painted);
      renderer.DrawBorder(painter, painted.rect());
    }
    QImage drawn = background.copy();
    renderer.DrawBorder(drawn);
    EXPECT_EQ(drawn, painted) << size.width() << "x" << size.height();
  }
}

}  // namespace
}  // namespace channel
