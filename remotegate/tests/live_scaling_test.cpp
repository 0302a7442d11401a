// The live picture's output size and the down-scalers, on pictures whose
// every byte tells its row, column and place in the pixel.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "remotegate/live_scaling.h"

using rgate::GetScaledSize;
using rgate::ScaleLivePicture;
using rgate::ScaleLivePictureToYuv420;

namespace {

// Checks the live picture's output sizes and both scaling roads byte by byte. The packed scaler is
// fed pictures that carry their own coordinates, so each output byte names the source place it
// came from and can be compared with a predicted row and column. The planar road has no such
// table: its expected bytes are worked out from the packed scaler's 4:2:2 result, so that test
// leans on the packed one holding. Refused sizes are checked twice, by the false return and by an
// output buffer that must stay as it was.
struct SizeCase {
  int mode, W, H, w, h;
};

TEST(LiveScaling, OutputSizeBySizeMode) {
  const SizeCase cases[] = {
      {2, 704, 480, 352, 240}, {3, 704, 480, 176, 120}, {7, 704, 480, 0, 0},
      {1, 704, 240, 352, 240}, {1, 352, 240, 352, 120}, {4, 352, 240, 352, 240},
      {7, 300, 200, 300, 200}, {0, 704, 576, 704, 576}, {6, 352, 240, 176, 120},
      {4, 704, 576, 352, 288}, {5, 704, 576, 352, 144}, {5, 352, 240, 352, 120},
      {1, 704, 576, 704, 288}, {3, 704, 240, 176, 120},
  };
  for (const SizeCase& c : cases) {
    // No case expects -1, so a size that GetScaledSize leaves unset fails the comparison. What a
    // mode does depends on the source: mode 1 halves the width of 704x240 but the height of
    // 352x240, and mode 7 gives 0x0 for 704x480 yet leaves 300x200 alone.
    int w = -1, h = -1;
    GetScaledSize(c.mode, c.W, c.H, &w, &h);
    EXPECT_EQ(w, c.w) << "mode " << c.mode << " " << c.W << "x" << c.H;
    EXPECT_EQ(h, c.h) << "mode " << c.mode << " " << c.W << "x" << c.H;
  }
}

// A picture whose byte (row, byte column) is unique enough to name its
// place: the row in the high bits, the byte column in the low ones.
std::vector<uint16_t> Places(int W, int H, int bytesPerPixel) {
  // Row 3, byte 6 becomes 3 * 4096 + 6 = 12294, or 0x3006. The 16 bits keep the row modulo 16, so
  // rows 0 and 16 look alike. The column needs 12 bits, which holds while a row has at most 4096
  // bytes; the widest here, 704 pixels of 3 bytes, has 2112.
  std::vector<uint16_t> places;
  for (int r = 0; r < H; ++r)
    for (int b = 0; b < W * bytesPerPixel; ++b) places.push_back(static_cast<uint16_t>(r * 4096 + b));
  return places;
}

// The bytes of a picture of `places`: two bytes would not fit the places,
// so the picture is scaled twice, once with the low and once with the high
// bytes of each place.
std::vector<uint16_t> Scale(int format, int W, int H, int w, int h, bool* ok) {
  const int bpp = format == 1 ? 2 : 3;
  const std::vector<uint16_t> places = Places(W, H, bpp);
  std::vector<uint8_t> low(places.size()), high(places.size());
  for (size_t i = 0; i < places.size(); ++i) {
    low[i] = static_cast<uint8_t>(places[i]);
    high[i] = static_cast<uint8_t>(places[i] >> 8);
  }
  const size_t outBytes = static_cast<size_t>(w) * h * bpp;
  // A byte that neither pass writes reads back as 0xEEEE, which is column 3822 and lies beyond the
  // widest row, so it cannot match a wanted place.
  std::vector<uint8_t> outLow(outBytes, 0xEE), outHigh(outBytes, 0xEE);
  *ok = ScaleLivePicture(format, low.data(), W, H, outLow.data(), w, h) &&
        ScaleLivePicture(format, high.data(), W, H, outHigh.data(), w, h);
  std::vector<uint16_t> out(outBytes);
  for (size_t i = 0; i < outBytes; ++i) out[i] = static_cast<uint16_t>(outHigh[i] << 8 | outLow[i]);
  return out;
}

// The source byte column of output byte column `b` under each pixel rule.
enum class Take { kWhole, kHalve422, kQuarter422, kEverySecond, kEveryFourth };
int SourceColumn(Take take, int b) {
  switch (take) {
    case Take::kWhole: return b;
    // Bytes 0 and 2 of each four are colour, 1 and 3 brightness. Halving keeps the first pair's
    // colours and the brightness of source pixels 0 and 2, which is bytes 1 and 5. Output byte 7
    // thus comes from 7 / 4 * 8 + 5 = 13.
    case Take::kHalve422: { const int k[] = {0, 1, 2, 5}; return b / 4 * 8 + k[b % 4]; }
    // The second brightness now comes from source pixel 4, hence byte 9, in groups of 16 source
    // bytes.
    case Take::kQuarter422: { const int k[] = {0, 1, 2, 9}; return b / 4 * 16 + k[b % 4]; }
    case Take::kEverySecond: return b / 3 * 6 + b % 3;
    case Take::kEveryFourth: return b / 3 * 12 + b % 3;
  }
  return -1;
}

struct ScaleCase {
  const char* name;
  int format, W, H, w, h;
  // Output row r comes from source row firstRow + r * rowStep. The 4:1 cases start at row 3 and so
  // take the last row of each four, while 352x240 starts at row 0 in mode 1 but at row 1 in mode
  // 2.
  int firstRow, rowStep;
  Take take;
};

TEST(LiveScaling, RowsAndBytesTaken) {
  const ScaleCase cases[] = {
      {"704x480 24-bit mode 2", 0, 704, 480, 352, 240, 1, 2, Take::kEverySecond},
      {"704x480 4:2:2 mode 2", 1, 704, 480, 352, 240, 1, 2, Take::kHalve422},
      {"704x480 24-bit mode 3", 0, 704, 480, 176, 120, 3, 4, Take::kEveryFourth},
      {"704x480 4:2:2 mode 3", 1, 704, 480, 176, 120, 3, 4, Take::kQuarter422},
      {"704x240 24-bit mode 1", 0, 704, 240, 352, 240, 0, 1, Take::kEverySecond},
      {"704x240 24-bit mode 3", 0, 704, 240, 176, 120, 1, 2, Take::kEveryFourth},
      {"704x480 24-bit to 352x120", 0, 704, 480, 352, 120, 3, 4, Take::kEverySecond},
      {"352x240 24-bit mode 1", 0, 352, 240, 352, 120, 0, 2, Take::kWhole},
      {"352x240 4:2:2 mode 1", 1, 352, 240, 352, 120, 0, 2, Take::kWhole},
      {"352x240 24-bit mode 2", 0, 352, 240, 176, 120, 1, 2, Take::kEverySecond},
      {"352x240 4:2:2 mode 2", 1, 352, 240, 176, 120, 1, 2, Take::kHalve422},
  };
  for (const ScaleCase& c : cases) {
    SCOPED_TRACE(c.name);
    bool ok = false;
    const std::vector<uint16_t> out = Scale(c.format, c.W, c.H, c.w, c.h, &ok);
    ASSERT_TRUE(ok);
    const int rowBytes = c.w * (c.format == 1 ? 2 : 3);
    for (int r = 0; r < c.h; ++r) {
      for (int b = 0; b < rowBytes; ++b) {
        // For 704x480 24-bit mode 3, row 1 byte 4 wants source row 3 + 4 = 7 and column 4 / 3 * 12
        // + 1 = 13, so 28685. The cast wraps rows above 15 exactly as Places does.
        const uint16_t want =
            static_cast<uint16_t>((c.firstRow + r * c.rowStep) * 4096 + SourceColumn(c.take, b));
        // Stops at the first wrong byte, as one wrong rule would otherwise report up to 253440 of
        // them.
        ASSERT_EQ(out[r * rowBytes + b], want) << "row " << r << " byte " << b;
      }
    }
  }
}

TEST(LiveScaling, RatiosWithoutADownScalerAreRefused) {
  struct Refused {
    const char* name;
    int format, W, H, w, h;
  };
  const Refused cases[] = {
      {"704x240 4:2:2 mode 1 (vertical ratio 1)", 1, 704, 240, 352, 240},
      {"704 wide, width ratio 1", 0, 704, 480, 704, 240},
      {"352 wide, vertical ratio 1", 0, 352, 240, 176, 240},
      {"ratio 3", 0, 704, 480, 704 / 4, 160},
      {"not a whole multiple", 0, 704, 480, 300, 240},
      {"ratio 8", 0, 704, 480, 88, 60},
  };
  for (const Refused& c : cases) {
    // Three bytes per pixel is enough for either format. The source holds 7 and the output 0, so a
    // row copied before the refusal would show.
    std::vector<uint8_t> in(static_cast<size_t>(c.W) * c.H * 3, 7);
    std::vector<uint8_t> out(static_cast<size_t>(c.w) * c.h * 3, 0);
    EXPECT_FALSE(ScaleLivePicture(c.format, in.data(), c.W, c.H, out.data(), c.w, c.h)) << c.name;
    EXPECT_EQ(out, std::vector<uint8_t>(out.size(), 0)) << c.name << ": nothing is written";
  }
}

// A 4:2:2 picture of random bytes: every rounding of a colour mean comes up.
std::vector<uint8_t> NoisePicture(int W, int H) {
  // Seeding by the size gives the same bytes on every run, so a failure can be repeated.
  std::mt19937 random(static_cast<unsigned>(W * H));
  std::vector<uint8_t> picture(static_cast<size_t>(W) * H * 2);
  for (uint8_t& b : picture) b = static_cast<uint8_t>(random());
  return picture;
}

// The planes the one-pass road must give: the first `rows` rows of
// ScaleLivePicture's 4:2:2 picture as Y, then U and V, each the mean of two
// rows rounded up.
std::vector<uint8_t> PlanesOfScaled(const std::vector<uint8_t>& source, int W, int H, int w,
                                    int h, int rows) {
  std::vector<uint8_t> scaled(static_cast<size_t>(w) * h * 2);
  EXPECT_TRUE(ScaleLivePicture(1, source.data(), W, H, scaled.data(), w, h));
  std::vector<uint8_t> planes;
  for (int r = 0; r < rows; ++r)
    for (int x = 0; x < w; ++x) planes.push_back(scaled[(r * w + x) * 2 + 1]);
  // Offset 0 in each four-byte pair gives U and offset 2 gives V. `rows` has to be even, because
  // row r + 1 is read for each even r.
  for (int colour : {0, 2})
    for (int r = 0; r < rows; r += 2)
      for (int x = 0; x < w; x += 2) {
        const int top = scaled[(r * w + x) * 2 + colour];
        const int bottom = scaled[((r + 1) * w + x) * 2 + colour];
        // The added 1 rounds halves up: 10 and 13 give 24 / 2 = 12, not 11.
        planes.push_back(static_cast<uint8_t>((top + bottom + 1) / 2));
      }
  return planes;
}

struct PlanarCase {
  const char* name;
  int W, H, w, h, rows;
};

TEST(LiveScaling, StraightIntoYuv420PlanesTakesTheScaledPicturesBytes) {
  const PlanarCase cases[] = {
      {"704x480 mode 2", 704, 480, 352, 240, 240},
      {"704x480 mode 3, sent as 112 lines", 704, 480, 176, 120, 112},
      {"720x480 mode 2 (a vector step and a rest)", 720, 480, 360, 240, 240},
      {"352x240 mode 2", 352, 240, 176, 120, 120},
      {"352x240 mode 1", 352, 240, 352, 120, 120},
  };
  for (const PlanarCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> source = NoisePicture(c.W, c.H);
    const std::vector<uint8_t> want = PlanesOfScaled(source, c.W, c.H, c.w, c.h, c.rows);
    // The 16 extra bytes catch a vector step that runs past the end of the last plane.
    std::vector<uint8_t> planes(want.size() + 16, 0xEE);
    ASSERT_TRUE(ScaleLivePictureToYuv420(source.data(), c.W, c.H, c.w, c.h, c.rows, planes.data()));
    EXPECT_EQ(std::vector<uint8_t>(planes.begin(), planes.begin() + want.size()), want);
    EXPECT_EQ(std::vector<uint8_t>(planes.begin() + want.size(), planes.end()),
              std::vector<uint8_t>(16, 0xEE))
        << "nothing is written behind the planes";
  }
}

TEST(LiveScaling, StraightIntoYuv420PlanesRefusesWhatItCannotMake) {
  const PlanarCase cases[] = {
      {"an odd row count", 704, 480, 352, 240, 239},
      {"more rows than the picture", 704, 480, 352, 240, 242},
      {"an odd width", 702, 480, 351, 240, 240},
      {"a ratio the 4:2:2 down-scalers refuse", 704, 240, 352, 240, 240},
  };
  for (const PlanarCase& c : cases) {
    const std::vector<uint8_t> source = NoisePicture(c.W, c.H);
    // Sized from the requested rows and width plus one each, so even the odd and oversized
    // requests have room.
    std::vector<uint8_t> planes(static_cast<size_t>(c.w + 1) * (c.rows + 1) * 2, 0);
    EXPECT_FALSE(ScaleLivePictureToYuv420(source.data(), c.W, c.H, c.w, c.h, c.rows, planes.data()))
        << c.name;
    EXPECT_EQ(planes, std::vector<uint8_t>(planes.size(), 0)) << c.name << ": nothing is written";
  }
}

}  // namespace
