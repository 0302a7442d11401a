#include "platform/captioner/captioner.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include <QGuiApplication>

namespace captioner {
namespace {

QGuiApplication& App() {
  static int argc = 1;
  static char name[] = "captioner_tests";
  static char* argv[] = {name, nullptr};
  static auto* app = new QGuiApplication(argc, argv);
  return *app;
}

constexpr uint32_t kRed = 0x000000FF;  // 0x00BBGGRR
constexpr uint8_t kBackground = 0x40;
constexpr size_t kGuard = 4096;

win::LOGFONTA Font(int height) {
  win::LOGFONTA f{};
  f.lfHeight = -height;
  f.lfWeight = 700;
  std::strcpy(f.lfFaceName, "DejaVu Sans Mono");
  return f;
}

// A picture of one grey with guard bytes on both sides.
struct Picture {
  Picture(int w, int h, int format)
      : width(w), height(h), bpp(format == kPictureBgr24 ? 3 : 2),
        bytes(kGuard * 2 + size_t(w) * h * bpp, kBackground) {}
  uint8_t* data() { return bytes.data() + kGuard; }
  uint32_t length() const { return static_cast<uint32_t>(size_t(width) * height * bpp); }
  bool GuardsUntouched() const {
    for (size_t i = 0; i < kGuard; ++i)
      if (bytes[i] != kBackground || bytes[bytes.size() - 1 - i] != kBackground) return false;
    return true;
  }
  // The byte of pixel (x, y), y counted from the top as seen.
  uint8_t At(int x, int y, int channel, int format) {
    if (format == kPictureBgr24) return data()[(size_t(height - 1 - y) * width + x) * 3 + channel];
    return data()[(size_t(y) * width + x) * 2 + 1];  // luma
  }
  int width, height, bpp;
  std::vector<uint8_t> bytes;
};

struct Counts {
  int textInside = 0, changedOutside = 0;
};

// Pixels that carry the text colour inside the part and pixels changed outside it.
Counts Count(Picture& p, int format, const PartRect& part, uint8_t textLuma) {
  Counts c;
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      const bool inside = x >= part.left && x < part.right && y >= part.top && y < part.bottom;
      const bool changed = format == kPictureBgr24 ? p.At(x, y, 2, format) != kBackground
                                                    : p.At(x, y, 0, format) != kBackground;
      const bool text = format == kPictureBgr24
                            ? p.At(x, y, 0, format) == 0 && p.At(x, y, 1, format) == 0 &&
                                  p.At(x, y, 2, format) == 0xFF
                            : p.At(x, y, 0, format) == textLuma;
      if (inside && text) ++c.textInside;
      if (!inside && changed) ++c.changedOutside;
    }
  }
  return c;
}

constexpr uint8_t kRedLuma = 16 + ((66 * 255 + 128) >> 8);

class CaptionerTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    App();
    cap_.SetFont(Font(14));
    cap_.SetColor(kRed);
    cap_.SetPosition(4, 4);
  }
  CCaptioner cap_;
};

TEST_P(CaptionerTest, TextLandsInsideThePartOnly) {
  const int format = GetParam();
  Picture p(352, 240, format);
  const PartRect part{176, 120, 352, 240};
  int fit = -1;
  EXPECT_EQ(cap_.InsertText(p.data(), format, 352, 240, p.length(), "TOTAL 12.50", &part, &fit), 1);
  const Counts c = Count(p, format, part, kRedLuma);
  EXPECT_GT(c.textInside, 20);
  EXPECT_EQ(c.changedOutside, 0);
  EXPECT_GT(fit, 2);
  EXPECT_TRUE(p.GuardsUntouched());
}

TEST_P(CaptionerTest, APartBeyondThePictureWritesNothingOutsideIt) {
  const int format = GetParam();
  struct Case {
    PartRect part;
    int x, y, fontHeight;
  };
  const Case cases[] = {
      {{-100, -100, 1000, 1000}, 0, 0, 200},  // huge font over a part larger than the picture
      {{-100, -100, 1000, 1000}, 340, 230, 30},  // position at the picture's corner
      {{300, 200, 5000, 5000}, 40, 30, 60},      // text running off the right and bottom
      {{400, 300, 500, 400}, 0, 0, 14},          // part wholly outside
  };
  for (const auto& c : cases) {
    Picture p(352, 240, format);
    cap_.SetFont(Font(c.fontHeight));
    cap_.SetPosition(c.x, c.y);
    cap_.InsertText(p.data(), format, 352, 240, p.length(), "TOTAL 12.50\nCASH 20.00\nCHANGE 7.50",
                    &c.part, nullptr);
    EXPECT_TRUE(p.GuardsUntouched()) << c.part.left << "," << c.part.top;
  }
}

TEST_P(CaptionerTest, MoreLinesThanFitShowTheLastOnes) {
  const int format = GetParam();
  Picture p(352, 240, format);
  const PartRect part{0, 0, 352, 40};
  int fit = 0;
  cap_.SetPosition(0, 0);
  cap_.InsertText(p.data(), format, 352, 240, p.length(), "ONE\nTWO\nTHREE\nFOUR\nFIVE", &part,
                  &fit);
  ASSERT_GE(fit, 1);
  EXPECT_LT(fit, 5);
  EXPECT_EQ(Count(p, format, part, kRedLuma).changedOutside, 0);
  // The same last lines again in a picture with room for all: the first
  // text row now is "ONE", so the two pictures differ.
  Picture all(352, 240, format);
  const PartRect tall{0, 0, 352, 240};
  cap_.InsertText(all.data(), format, 352, 240, all.length(), "ONE\nTWO\nTHREE\nFOUR\nFIVE", &tall,
                  nullptr);
  bool differ = false;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 352; ++x) differ |= p.At(x, y, 0, format) != all.At(x, y, 0, format);
  EXPECT_TRUE(differ);
}

TEST_P(CaptionerTest, RefusesWhatItCannotDrawInto) {
  const int format = GetParam();
  Picture p(352, 240, format);
  EXPECT_EQ(cap_.InsertText(p.data(), format, 352, 240, p.length() - 1, "X", nullptr, nullptr), 0);
  EXPECT_EQ(cap_.InsertText(p.data(), 7, 352, 240, p.length(), "X", nullptr, nullptr), 0);
  EXPECT_EQ(cap_.InsertText(p.data(), format, 352, 240, p.length(), "", nullptr, nullptr), 0);
  EXPECT_EQ(Count(p, format, {0, 0, 0, 0}, kRedLuma).changedOutside, 0);
}

INSTANTIATE_TEST_SUITE_P(Formats, CaptionerTest, ::testing::Values(kPictureBgr24, kPictureUyvy));

// The players' pictures: any format (here rows padded to 4 bytes), converted
// to 32-bit RGB, the text within the part and nothing outside, whatever the
// part, position or font.
TEST(CaptionerImage, TextLandsInsideThePartOnly) {
  App();
  struct Case {
    PartRect part;
    int x, y, fontHeight;
    bool drawn;
  };
  const Case cases[] = {
      {{175, 120, 350, 240}, 4, 4, 14, true},
      {{-100, -100, 1000, 1000}, 0, 0, 120, true},     // running off the right
      {{-100, -100, 1000, 1000}, 340, 200, 30, true},  // from the corner on
      {{-100, -100, 1000, 1000}, 340, 230, 30, false},  // no line fits below
      {{400, 300, 500, 400}, 0, 0, 14, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.part.left);
    QImage picture(350, 240, QImage::Format_RGB888);  // 1,050 bytes a row, padded
    picture.fill(QColor(kBackground, kBackground, kBackground));
    CCaptioner cap;
    cap.SetFont(Font(c.fontHeight));
    cap.SetColor(kRed);
    cap.SetPosition(c.x, c.y);
    EXPECT_EQ(cap.InsertText(picture, "TOTAL 12.50\nCASH 20.00", &c.part, nullptr), c.drawn ? 1 : 0);
    EXPECT_EQ(picture.format(), QImage::Format_RGB32);
    int inside = 0, outside = 0;
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x) {
        const QRgb pixel = picture.pixel(x, y);
        const bool in = x >= c.part.left && x < c.part.right && y >= c.part.top && y < c.part.bottom;
        if (in && pixel == qRgb(255, 0, 0)) ++inside;
        if (!in && pixel != qRgb(kBackground, kBackground, kBackground)) ++outside;
      }
    EXPECT_EQ(inside > 20, c.drawn) << inside;
    EXPECT_EQ(outside, 0);
  }
}

}  // namespace
}  // namespace captioner
