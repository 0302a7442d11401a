// The decoder's picture as drawn: orientation, caption, the frame's overlay
// text, and the printed page (to a PDF file, read back with poppler's tools).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include <QImage>
#include <QPainter>
#include <QPrinter>

#include "common/shell/tests/qt_test_app.h"
#include "platform/win/system_language.h"
#include "tools/dvrrecord/child_process.h"
#include "platform/win/tests/temp_root.h"
#include "sifter/frame_caption.h"
#include "sifter/frame_decoder.h"
#include "sifter/still_printer.h"

namespace sifter {
namespace {

using shell::testing::App;

// Small raw frames built in memory go through Prepare into a CFrameDecoder, and its Image, Draw
// and Print results are judged by sampling or counting pixels. The colours are far apart (red, mid
// grey, white, black), so loose thresholds tell them apart after scaling. Caption text and page
// layout are plain functions, tested without a decoder. A printed page is read back twice, as text
// and as a bitmap.
constexpr int kWidth = 64, kHeight = 48;
const win::SYSTEMTIME kTime = {2026, 3, 0, 28, 23, 59, 30, 250};

// A grey 'N' picture whose top eight rows are red, stored bottom-up or
// top-down.
std::vector<uint8_t> RedTopPicture(bool topDown) {
  std::vector<uint8_t> picture(kWidth * kHeight * 3, 128);
  for (int y = 0; y < 8; ++y) {
    // Bottom-up storage puts the top row last: y 0 goes to row 47 and y 7 to row 40.
    const int row = topDown ? y : kHeight - 1 - y;
    for (int x = 0; x < kWidth; ++x) {
      // Rows are packed without padding. At 64 pixels a row takes 192 bytes, already a multiple of
      // four, so a layout with four-byte row alignment would be the same.
      uint8_t* p = &picture[(row * kWidth + x) * 3];
      p[0] = 0, p[1] = 0, p[2] = 255;  // B G R
    }
  }
  return picture;
}

// topDown only sets the sign of the height; it must match the order in which the picture's rows
// were built.
bool Prepare(CFrameDecoder& decoder, const std::vector<uint8_t>& picture, bool topDown, int camera = 1) {
  tagSEARCH_FRAME_HEADER h{};
  h.time = kTime;
  h.camera = static_cast<uint32_t>(camera);
  h.codec = 'N';
  h.dataLength = static_cast<uint32_t>(picture.size());
  h.width = kWidth;
  // A negative height marks top-down rows. The field is unsigned, so -48 is stored as its 32-bit
  // wrapped value.
  h.height = static_cast<uint32_t>(topDown ? -kHeight : kHeight);
  h.keyFlag = 1;
  return decoder.Prepare(h, picture.data());
}

// Grey 128 fails both the red and the green limit, and so does a text edge blended half with grey.
bool IsRed(QRgb c) { return qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60; }
int CountPixels(const QImage& image, const QRect& area, bool (*test)(QRgb)) {
  int n = 0;
  // QRect's right and bottom are the last pixels inside it, hence <=. QRect(30, 20, 34, 28) covers
  // x 30 to 63 and y 20 to 47, so an area must lie within the image.
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) n += test(image.pixel(x, y)) ? 1 : 0;
  return n;
}

TEST(FrameCaption, DateOrderFollowsTheLanguage) {
  const std::pair<int, const char*> dates[] = {
      {1033, "3/28/2026"}, {2057, "3/28/2026"}, {3081, "28/3/2026"}, {1042, "2026/3/28"}, {1031, "2026/3/28"}};
  for (auto [language, date] : dates) EXPECT_EQ(FrameDateText(kTime, language), date) << language;
  EXPECT_EQ(FrameTimeText({2026, 3, 0, 28, 7, 5, 3, 9}), "7:5:3 9");
  // Camera numbers count from zero in the code and from one in the text, so 1 becomes Cam02. Only
  // the camera is padded to two digits.
  EXPECT_EQ(FrameCaption(1, kTime, 3081), "Cam02 28/3/2026 23:59:30 250");
  EXPECT_EQ(win::LanguageIdOfLocale("en_GB.UTF-8"), 2057);
}

// The portrait page leaves 100 on each side: 4800 - 200 = 4600 wide and 4600 * 3 / 4 = 3450 high.
// In landscape the height decides: 4800 - 1100 - 100 = 3600, which gives a width of 4800. The text
// begins 1000 above the picture, the height of five lines of 200.
TEST(FrameCaption, PrintedPictureIsFourByThreeBelowItsTextBlock) {
  struct Case {
    int width, height;
    Box picture;
  } cases[] = {
      {4800, 7000, {100, 2175, 4600, 3450}},  // portrait: as wide as the margins allow
      {7000, 4800, {1000, 1100, 4800, 3600}},  // landscape: as high as the text block allows
  };
  for (const Case& c : cases) {
    const StillPage page = LayOutStillPage(c.width, c.height);
    EXPECT_EQ(page.picture, c.picture) << c.width;
    EXPECT_EQ(page.textTop, c.picture.top - 1000);
    EXPECT_EQ(page.lineHeight, 200);
    EXPECT_LE(page.picture.left + page.picture.width, c.width);
    EXPECT_LE(page.picture.top + page.picture.height, c.height);
  }
}

TEST(FrameDrawing, PicturesOfEitherRowOrderShowTheirTopRowsAtTheTop) {
  App();
  for (bool topDown : {false, true}) {
    CFrameDecoder decoder;
    EXPECT_TRUE(decoder.Image().isNull());
    ASSERT_TRUE(Prepare(decoder, RedTopPicture(topDown), topDown));
    const QImage image = decoder.Image();
    ASSERT_EQ(image.size(), QSize(kWidth, kHeight));
    EXPECT_TRUE(IsRed(image.pixel(10, 2))) << topDown;
    EXPECT_FALSE(IsRed(image.pixel(10, kHeight - 2))) << topDown;

    // Stretched to twice the size into an image a window could paint.
    QImage pane(2 * kWidth, 2 * kHeight, QImage::Format_RGB32);
    pane.fill(Qt::black);
    QPainter painter(&pane);
    decoder.Draw(painter, pane.rect(), false);
    painter.end();
    // The eight red rows become rows 0 to 15 at twice the size, so y 10 is red, while y 80 comes
    // from source row 40, which is grey.
    EXPECT_TRUE(IsRed(pane.pixel(100, 10)));
    EXPECT_EQ(qRed(pane.pixel(100, 80)), 128);
  }
}

TEST(FrameDrawing, TheCaptionIsWrittenOnlyWhenAsked) {
  App();
  CFrameDecoder decoder;
  std::vector<uint8_t> grey(kWidth * kHeight * 3, 128);
  ASSERT_TRUE(Prepare(decoder, grey, false));
  const auto isWhite = [](QRgb c) { return qRed(c) > 240 && qGreen(c) > 240 && qBlue(c) > 240; };
  const auto isBlack = [](QRgb c) { return qRed(c) < 15 && qGreen(c) < 15 && qBlue(c) < 15; };
  const QRect captionBand(0, 0, 320, 18);
  for (bool caption : {false, true}) {
    // The pane is not filled first, so the counts rely on Draw covering the whole rectangle with
    // the picture.
    QImage pane(320, 240, QImage::Format_RGB32);
    QPainter painter(&pane);
    decoder.Draw(painter, pane.rect(), caption);
    painter.end();
    // Comparing with the flag checks both ways: more than 20 white pixels with the caption, at
    // most 20 without. The same goes for black, so the caption must contain both colours.
    EXPECT_EQ(CountPixels(pane, captionBand, isWhite) > 20, caption);
    EXPECT_EQ(CountPixels(pane, captionBand, isBlack) > 20, caption);
    EXPECT_EQ(CountPixels(pane, QRect(0, 40, 320, 200), isWhite), 0);
  }
  // No picture: nothing is drawn, not even the caption.
  decoder.Clear();
  QImage pane(320, 240, QImage::Format_RGB32);
  pane.fill(Qt::darkBlue);
  QPainter painter(&pane);
  decoder.Draw(painter, pane.rect(), true);
  painter.end();
  EXPECT_EQ(pane.pixel(5, 5), QColor(Qt::darkBlue).rgb());
}

TEST(FrameDrawing, TheFrameTextIsBurntInWhereItsHeaderSays) {
  App();
  std::vector<uint8_t> grey(kWidth * kHeight * 3, 128);
  recstore::tagTEXT_HEADER text{};
  text.marker = 0x0202;
  text.textLength = 3;
  text.show = 1;
  // The colour has red in its lowest byte, the reverse of QRgb.
  text.colour = 0x000000FF;  // red
  text.x = 30;
  text.y = 20;
  // As in a Windows LOGFONT, a negative height asks for the character height, here 14, not the
  // cell height.
  text.font.lfHeight = -14;
  text.font.lfWeight = 700;
  std::strcpy(text.font.lfFaceName, "DejaVu Sans Mono");
  struct Case {
    const char* name;
    uint8_t show;
    uint32_t length;
    bool drawn;
  } cases[] = {{"shown", 1, 3, true}, {"show byte clear", 0, 3, false}, {"length 0", 1, 0, false}};
  for (const Case& c : cases) {
    CFrameDecoder decoder;
    // The picture must be prepared before the text is set, because Prepare drops the text of the
    // frame before.
    ASSERT_TRUE(Prepare(decoder, grey, true));
    recstore::tagTEXT_HEADER h = text;
    h.show = c.show;
    h.textLength = c.length;
    decoder.SetFrameText(h, "WWWWWWWW");  // only the header's length counts
    EXPECT_EQ(decoder.frameText(), c.drawn ? "WWW" : "") << c.name;
    const QImage image = decoder.Image();
    // The area runs from the header's x and y to the picture's corner. The strips to its left and
    // above it must stay free of red, which pins the text's top left corner.
    EXPECT_EQ(CountPixels(image, QRect(30, 20, 34, 28), IsRed) > 10, c.drawn) << c.name;
    EXPECT_EQ(CountPixels(image, QRect(0, 0, 30, 48), IsRed), 0) << c.name;
    EXPECT_EQ(CountPixels(image, QRect(0, 0, 64, 20), IsRed), 0) << c.name;
    // The next frame comes without it.
    ASSERT_TRUE(Prepare(decoder, grey, true));
    EXPECT_EQ(CountPixels(decoder.Image(), QRect(0, 0, 64, 48), IsRed), 0) << c.name;
  }
}

std::string PdfText(const std::filesystem::path& pdf) {
  // The final "-" sends the text to standard output. The exit status is not looked at, so a failed
  // run shows up as missing text in the caller's checks.
  return recording_run::RunProgram("/usr/bin/pdftotext", {"-layout", pdf.string(), "-"}).output;
}

TEST(FramePrinting, AStillPrintsToAPdfPageWithItsFacts) {
  App();
  TempRoot root;
  CFrameDecoder decoder;
  ASSERT_TRUE(Prepare(decoder, RedTopPicture(false), false, 4));
  // The cast gives both list entries one type; a bare nullptr beside a string literal would not
  // compile here.
  for (const char* site : {static_cast<const char*>(nullptr), "Lobby North"}) {
    const std::filesystem::path pdf = root.path() / (site ? "site.pdf" : "still.pdf");
    QPrinter printer(QPrinter::HighResolution);
    ASSERT_TRUE(UsePdfWhenNoPrinter(printer, pdf));  // offscreen: never a paper printer
    ASSERT_TRUE(decoder.Print(printer, site));
    const std::string text = PdfText(pdf);
    EXPECT_NE(text.find("Date"), std::string::npos) << text;
    // The printed date follows the system language, so the expected text is computed rather than
    // fixed.
    EXPECT_NE(text.find(": " + FrameDateText(kTime, win::GetSystemDefaultLangID())), std::string::npos) << text;
    EXPECT_NE(text.find(": 23:59:30 250"), std::string::npos) << text;
    EXPECT_NE(text.find("Camera Number"), std::string::npos) << text;
    EXPECT_NE(text.find(": 5 Camera"), std::string::npos) << text;
    EXPECT_EQ(text.find("Site Name") != std::string::npos, site != nullptr) << text;
    if (site) {
      EXPECT_NE(text.find(": Lobby North"), std::string::npos) << text;
    }
    EXPECT_EQ(text.find("Cam05"), std::string::npos) << "the printed picture has no caption";
  }
  // The picture on the page: red at its top, grey below, and white above it
  // (the page is kept under build/artefacts).
  const std::filesystem::path artefacts = shell::testing::TestBin().parent_path() / "artefacts";
  std::filesystem::create_directories(artefacts);
  // pdftoppm adds ".png" to this name itself, so the extension appears only when the image is
  // loaded.
  const std::filesystem::path png = artefacts / "sifter_printed_still";
  recording_run::RunProgram("/usr/bin/pdftoppm",
                            {"-r", "30", "-png", "-singlefile", (root.path() / "still.pdf").string(), png.string()});
  QImage page(QString::fromStdString(png.string() + ".png"));
  ASSERT_FALSE(page.isNull());
  QPrinter printer(QPrinter::HighResolution);
  // This printer only supplies the page geometry, to repeat the layout the still was printed with.
  UsePdfWhenNoPrinter(printer, root.path() / "probe.pdf");
  const QRect device = printer.pageLayout().paintRectPixels(printer.resolution());
  const StillPage layout = LayOutStillPage(device.width(), device.height());
  // Bitmap pixels per printer pixel, taken over the full page because the bitmap includes the
  // margins. The layout counts from the printable area's corner, so at() adds that origin before
  // scaling.
  const double scale = double(page.width()) / printer.pageLayout().fullRectPixels(printer.resolution()).width();
  const QPoint origin = device.topLeft();
  const auto at = [&](int x, int y) {
    return page.pixel(int((origin.x() + x) * scale), int((origin.y() + y) * scale));
  };
  const Box& p = layout.picture;
  // Red fills 8 of 48 rows, the top sixth, so a twentieth of the way down is red and halfway down
  // is grey.
  EXPECT_TRUE(IsRed(at(p.left + p.width / 2, p.top + p.height / 20)));
  EXPECT_NEAR(qRed(at(p.left + p.width / 2, p.top + p.height / 2)), 128, 8);
  EXPECT_EQ(qRed(at(p.left + p.width / 2, p.top - 20)), 255);
  // Red at 255 would also fit the red band; full green as well rules that out.
  EXPECT_EQ(qGreen(at(p.left + p.width / 2, p.top - 20)), 255);
  // Without a picture nothing is printed.
  decoder.Clear();
  EXPECT_FALSE(decoder.Print(printer, nullptr));
}

}  // namespace
}  // namespace sifter
