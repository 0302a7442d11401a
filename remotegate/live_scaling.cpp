/*
 * Shrinks raw pictures by picking rows and pixels, with no filtering in the packed output.
 * Geometry checks the sizes and lets Choose turn the two ratios into a row pattern and a pixel
 * rule, and both scalers start from that choice, so they refuse the same ratios. ScaleLivePicture
 * then copies row by row through TakeRow, while ScaleLivePictureToYuv420 hands rows in pairs to
 * TakeYuv420Rows, because two rows share one row of colour values. Nothing is kept between calls.
 */
#include "remotegate/live_scaling.h"

#include <cstdint>
#include <cstring>

#include "remotegate/yuv420_rows.h"

namespace rgate {
namespace {

constexpr int kRowsAhead = 2;
constexpr size_t kCacheLine = 64;

enum class Pixels { kWhole, kHalve422, kQuarter422, kEverySecond, kEveryFourth };

struct Rows {
  int first;
  int step;
};

constexpr Rows kEvenRows{0, 2};
constexpr Rows kOddRows{1, 2};
constexpr Rows kEveryRow{0, 1};
// Takes the last row of each four: 3, 7, 11 and so on.
constexpr Rows kFourthRows{3, 4};

// One taken row of `W` pixels, `rowBytes` long, into `out`.
void TakeRow(Pixels pixels, const unsigned char* in, int W, size_t rowBytes, unsigned char* out) {
  switch (pixels) {
    case Pixels::kWhole:
      std::memcpy(out, in, rowBytes);
      break;
    case Pixels::kHalve422: {
      // Bytes 0, 1, 2 and 5 of every 8: two pixels of four, 8 bytes a step
      // (a loop the compiler vectorises).
      const int groups = W * 2 / 8;
      for (int g = 0; g < groups; ++g) {
        uint64_t group;
        std::memcpy(&group, in + 8 * g, 8);
        // With the bytes U0 Y0 V0 Y1 U1 Y2 V1 Y3 loaded little-endian, the low mask keeps U0 Y0
        // V0, and the shift by 16 brings byte 5, Y2, down to byte 3. The result is again a U Y V Y
        // group, made of pixels 0 and 2.
        const uint32_t taken =
            static_cast<uint32_t>((group & 0xFFFFFFu) | ((group >> 16) & 0xFF000000u));
        std::memcpy(out + 4 * g, &taken, 4);
      }
      break;
    }
    case Pixels::kQuarter422:
      // Bytes 0, 1, 2 and 9 of every 16: two pixels of eight.
      for (int i = 0; i + 16 <= W * 2; i += 16, out += 4) {
        uint64_t group;
        std::memcpy(&group, in + i, 8);
        out[0] = static_cast<unsigned char>(group);
        out[1] = static_cast<unsigned char>(group >> 8);
        out[2] = static_cast<unsigned char>(group >> 16);
        // Byte 9 is the Y of pixel 4, so the pair is made of pixels 0 and 4 with the colour of
        // pixel 0.
        out[3] = in[i + 9];
      }
      break;
    case Pixels::kEverySecond:
    case Pixels::kEveryFourth: {
      const int step = pixels == Pixels::kEverySecond ? 2 : 4;
      for (int x = 0; x + step <= W; x += step, out += 3) std::memcpy(out, in + x * 3, 3);
      break;
    }
  }
}

// Sets both outputs or returns false with them untouched. The ratios have already been limited to
// 1, 2 or 4 by Geometry.
bool Choose(int format, int W, int H, int xr, int yr, int h, Rows* rows, Pixels* pixels) {
  const bool wide = W >= 640;
  const Rows tallOdd = H > 288 ? kFourthRows : kOddRows;
  if (format == 1) {
    if (xr == 2 && yr == 2) {
      *rows = kOddRows;
      *pixels = Pixels::kHalve422;
    } else if (!wide && xr == 1 && yr == 2) {
      *rows = kEvenRows;
      *pixels = Pixels::kWhole;
    } else if (wide && xr == 4 && (yr == 2 || yr == 4)) {
      *rows = tallOdd;
      *pixels = Pixels::kQuarter422;
    } else {
      return false;
    }
    return true;
  }
  if (!wide) {
    if (yr != 2 || (xr != 1 && xr != 2)) return false;
    *rows = xr == 2 ? kOddRows : kEvenRows;
    *pixels = xr == 2 ? Pixels::kEverySecond : Pixels::kWhole;
    return true;
  }
  // The output height picks the rows here. For a width of 704 halved to 352: 576 to 288 takes odd
  // rows, 288 to 288 every row, 288 to 144 odd rows, and 576 to 144 every fourth row.
  if (xr == 2) {
    *rows = h > 144 ? (H > 288 ? kOddRows : kEveryRow) : tallOdd;
    *pixels = Pixels::kEverySecond;
    return true;
  }
  if (xr == 4 && (yr == 2 || yr == 4)) {
    *rows = tallOdd;
    *pixels = Pixels::kEveryFourth;
    return true;
  }
  return false;
}

// The rows and the pixel rule of a down-scale; false for the ratios and
// sizes no down-scaler takes.
bool Geometry(int format, const unsigned char* source, int W, int H,
              const unsigned char* destination, int w, int h, Rows* rows, Pixels* pixels) {
  // The zero checks must come before the remainders below, which would otherwise divide by zero.
  if (!source || !destination || w <= 0 || h <= 0 || W <= 0 || H <= 0) return false;
  if (W % w != 0 || H % h != 0) return false;
  const int xr = W / w, yr = H / h;
  auto allowed = [](int r) { return r == 1 || r == 2 || r == 4; };
  if (!allowed(xr) || !allowed(yr)) return false;
  return Choose(format, W, H, xr, yr, h, rows, pixels);
}

// The rows taken skip the others, which the processor's own prefetch does not
// follow: a row taken a few steps on is asked for now, so that it comes from
// memory while the current one is scaled. Inlined: a function of nothing
// but prefetches counts as one without effects, and its calls are dropped.
[[gnu::always_inline]] inline void Prefetch(const unsigned char* source, int row, int H, size_t rowBytes) {
  if (row >= H) return;
  for (size_t at = 0; at < rowBytes; at += kCacheLine)
    __builtin_prefetch(source + row * rowBytes + at);
}

}  // namespace

void GetScaledSize(int sizeMode, int W, int H, int* w, int* h) {
  int ow = 0, oh = 0;
  // Only an unknown size mode keeps this start value: its own size for a small picture, 0 x 0 for
  // others. Modes 0 to 6 overwrite it.
  if (W < 320 || H < 240) {
    ow = W;
    oh = H;
  }
  const int half = W > 360 ? W / 2 : W;
  switch (sizeMode) {
    case 0: ow = W; oh = H; break;
    case 1:
      // Mode 1 halves one axis only: 704 x 240 becomes 352 x 240, while 704 x 480 becomes 704 x
      // 240.
      if (W > 360 && H <= 288) {
        ow = W / 2;
        oh = H;
      } else {
        ow = W;
        oh = H / 2;
      }
      break;
    case 2: ow = W / 2; oh = H / 2; break;
    case 3:
    case 6:
      ow = W > 360 ? W / 4 : W / 2;
      oh = H > 288 ? H / 4 : H / 2;
      break;
    case 4: ow = half; oh = H > 288 ? H / 2 : H; break;
    case 5: ow = half; oh = H > 288 ? H / 4 : H / 2; break;
    default: break;  // the start value
  }
  *w = ow;
  *h = oh;
}

bool ScaleLivePicture(int format, const unsigned char* source, int W, int H,
                      unsigned char* destination, int w, int h) {
  Rows rows{};
  Pixels pixels{};
  if (!Geometry(format, source, W, H, destination, w, h, &rows, &pixels)) return false;
  const size_t bytesPerPixel = format == 1 ? 2 : 3;
  const size_t inRow = static_cast<size_t>(W) * bytesPerPixel;
  const size_t outRow = static_cast<size_t>(w) * bytesPerPixel;
  int written = 0;
  // Ends at the source's last row or at h output rows, whichever comes first, so neither buffer is
  // passed.
  for (int r = rows.first; r < H && written < h; r += rows.step, ++written) {
    Prefetch(source, r + kRowsAhead * rows.step, H, inRow);
    TakeRow(pixels, source + r * inRow, W, inRow, destination + written * outRow);
  }
  return true;
}

bool ScaleLivePictureToYuv420(const unsigned char* source, int W, int H, int w, int h, int rows,
                              unsigned char* destination) {
  Rows taken{};
  Pixels pixels{};
  if (!Geometry(1, source, W, H, destination, w, h, &taken, &pixels)) return false;
  if (w % 2 != 0 || rows < 2 || rows % 2 != 0 || rows > h) return false;
  // Checks the last row needed before anything is written. With every fourth row of 576 and rows =
  // 144 it is 3 + 143 * 4 = 575, which just fits.
  if (taken.first + (rows - 1) * taken.step >= H) return false;
  // Source bytes that yield two output pixels, which is why a row below is w / 2 groups.
  const int groupBytes = pixels == Pixels::kWhole ? 4 : pixels == Pixels::kHalve422 ? 8 : 16;
  const size_t inRow = static_cast<size_t>(W) * 2;
  const size_t chromaWidth = static_cast<size_t>(w) / 2;
  unsigned char* luma = destination;
  // The planes lie directly behind each other: for 352 x 288, U starts at 101376 and V 25344 bytes
  // later, so the destination needs w * rows * 3 / 2 bytes.
  unsigned char* u = luma + static_cast<size_t>(w) * rows;
  unsigned char* v = u + chromaWidth * (rows / 2);
  for (int pair = 0; pair < rows / 2; ++pair) {
    const int r = taken.first + 2 * pair * taken.step;
    // Two and three steps ahead are the top and bottom rows of the next pair.
    Prefetch(source, r + kRowsAhead * taken.step, H, inRow);
    Prefetch(source, r + (kRowsAhead + 1) * taken.step, H, inRow);
    const unsigned char* top = source + r * inRow;
    const unsigned char* bottom = top + taken.step * inRow;
    TakeYuv420Rows(groupBytes, top, bottom, w / 2,
                   {luma + static_cast<size_t>(2 * pair) * w,
                    luma + static_cast<size_t>(2 * pair + 1) * w, u + pair * chromaWidth,
                    v + pair * chromaWidth});
  }
  return true;
}

}  // namespace rgate
