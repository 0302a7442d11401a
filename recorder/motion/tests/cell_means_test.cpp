// The raw-mode detector against a plain reading of its rule, on the
// simulated cameras' own pictures (bars, grid, text, the moving box and the
// motion patch) and on pictures of extreme bytes, in both picture formats
// and at sizes that are not whole cells.

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/boards/m4sim/canvas.h"
#include "platform/boards/m4sim/test_scene.h"
#include "recorder/motion/motion_detector.h"

namespace motion {
namespace {

using codecs::PixelLayout;

// Each cell's mean brightness, pixel by pixel as the rule says: a two-byte
// pixel's second byte, or the three bytes' sum divided by 3 (rounded down);
// the sum of a 4 x 4 cell divided by 16.
std::vector<uint8_t> PlainCellMeans(const std::vector<uint8_t>& picture, int format, int width,
                                    int height) {
  const int bpp = format == kPictureYuv422 ? 2 : 3;
  const int columns = width / 4, rows = height / 4;
  std::vector<uint8_t> means;
  for (int row = 0; row < rows; ++row)
    for (int col = 0; col < columns; ++col) {
      unsigned sum = 0;
      for (int y = row * 4; y < row * 4 + 4; ++y)
        for (int x = col * 4; x < col * 4 + 4; ++x) {
          const uint8_t* p = &picture[(size_t(y) * width + x) * bpp];
          sum += bpp == 2 ? p[1] : (p[0] + p[1] + p[2]) / 3u;
        }
      means.push_back(uint8_t(sum / 16));
    }
  return means;
}

// Motion by the plain rule: more than 2 x MD_Percent zone cells whose mean
// moved by more than MD_Value, leaving out a change under 8 beside a cell
// of the row that moved by 8 or more.
bool PlainMotion(const std::vector<uint8_t>& before, const std::vector<uint8_t>& after,
                 int columns, int value, int percent) {
  auto diff = [&](size_t i) { return std::abs(int(before[i]) - int(after[i])); };
  int count = 0;
  for (size_t i = 0; i < after.size(); ++i) {
    const int d = diff(i);
    const int column = int(i % size_t(columns));
    const bool edge = d < 8 && ((column > 0 && diff(i - 1) >= 8) ||
                                (column + 1 < columns && diff(i + 1) >= 8));
    if (!edge && d > value && ++count > 2 * percent) return true;
  }
  return false;
}

std::vector<uint8_t> Scene(PixelLayout layout, int width, int height, double phase,
                           const std::optional<m4sim::Region>& patch) {
  m4sim::Background background = m4sim::MakeBackground(layout, width, height);
  m4sim::Canvas canvas(layout, width, height, background.pixels.data());
  m4sim::DrawSceneParts(canvas, 2, phase, "12:34:56", patch);
  return std::move(background.pixels);
}

std::vector<uint8_t> Extremes(int bytes, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> picture(static_cast<size_t>(bytes));
  for (uint8_t& b : picture) b = (random() & 1) ? 255 : uint8_t(random() % 3);
  return picture;
}

TEST(CellMeansTest, TheDetectorFollowsThePlainRuleOnRealPictures) {
  struct Case {
    const char* name;
    int format, width, height;
    bool scene;  // the simulated camera's picture, else extreme bytes
  };
  const Case cases[] = {
      {"24-bit scene 352x240", kPictureRgb24, 352, 240, true},
      {"24-bit scene 704x480", kPictureRgb24, 704, 480, true},
      {"two-byte scene 352x240", kPictureYuv422, 352, 240, true},
      {"two-byte scene 176x120", kPictureYuv422, 176, 120, true},
      {"24-bit extremes 350x242", kPictureRgb24, 350, 242, false},
      {"two-byte extremes 346x243", kPictureYuv422, 346, 243, false},
  };
  const int values[] = {0, 5, 7, 8, 20};
  for (const Case& c : cases) {
    const PixelLayout layout = c.format == kPictureYuv422 ? PixelLayout::Uyvy
                                                         : PixelLayout::Bgr24BottomUp;
    const int bytes = c.width * c.height * (c.format == kPictureYuv422 ? 2 : 3);
    std::vector<std::vector<uint8_t>> pictures;
    for (int i = 0; i < 4; ++i)
      pictures.push_back(
          c.scene ? Scene(layout, c.width, c.height, i * 0.1,
                          i >= 2 ? std::optional<m4sim::Region>({40, 40, 120, 80}) : std::nullopt)
                  : Extremes(bytes, unsigned(i)));
    for (int value : values) {
      dvr::config::tagCAMERA_CONFIG camera;
      camera.mdBaseWidth = 352;
      camera.mdBaseHeight = 240;
      camera.mdCompare = 1;
      camera.mdValue = value;
      camera.mdPercent = 3;
      CMotionDetector detector(&camera);
      detector.Configure(0, c.format, c.width, c.height);
      std::vector<uint8_t> before;
      for (size_t i = 0; i < pictures.size(); ++i) {
        const int result =
            detector.DetectPicture(kMotionWanted, 0, pictures[i].data(), pictures[i].size());
        const std::vector<uint8_t> means = PlainCellMeans(pictures[i], c.format, c.width, c.height);
        ASSERT_EQ(detector.LastCellMeans(), means) << c.name << ", picture " << i;
        if (i > 0) {
          EXPECT_EQ(result & kMotionWanted,
                    PlainMotion(before, means, c.width / 4, value, camera.mdPercent) ? 1 : 0)
              << c.name << ", picture " << i << ", MD_Value " << value;
        }
        before = means;
      }
    }
  }
}

}  // namespace
}  // namespace motion
