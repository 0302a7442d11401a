/*
 * Blends a premultiplied picture into a cell and blackens the cell's edge, writing 32-bit pixels
 * straight into the image rows. BlendPremultiplied cuts the picture to the target and gives each
 * visible row to BlendRow, which takes four pixels at a time through BlendFour and the rest
 * through ByteMul. Both ways must round alike, or a pixel's colour would depend on its column.
 */
#include "recorder/channel/cell_pixels.h"

#include <algorithm>
#include <cstdint>

#include <emmintrin.h>

#include <QRect>

namespace channel {
namespace {

constexpr uint32_t kBlack = 0xff000000;

// Each byte of a pixel times alpha / 255, rounded as the raster engine does.
uint32_t ByteMul(uint32_t pixel, uint32_t alpha) {
  // Two bytes share one word with 16 bits each, enough for the largest product, 255 * 255 = 65025.
  uint32_t redBlue = (pixel & 0xff00ff) * alpha;
  // Divides by 255 without a division: byte 200 at alpha 128 gives 25600, plus 100 plus 128 is
  // 25828, and the shift by 8 leaves 100.
  redBlue = ((redBlue + ((redBlue >> 8) & 0xff00ff) + 0x800080) >> 8) & 0xff00ff;
  uint32_t alphaGreen = ((pixel >> 8) & 0xff00ff) * alpha;
  alphaGreen = (alphaGreen + ((alphaGreen >> 8) & 0xff00ff) + 0x800080) & 0xff00ff00;
  return alphaGreen | redBlue;
}

// Four pixels at once (SSE2, which every x86-64 processor has), with the
// same arithmetic: each byte of the target times (255 - alpha) in 16 bits,
// rounded, plus the source.
__m128i BlendFour(__m128i source, __m128i target) {
  const __m128i byteMask = _mm_set1_epi32(0x00ff00ff);
  const __m128i half = _mm_set1_epi16(0x80);
  __m128i inverse = _mm_sub_epi32(_mm_set1_epi32(255), _mm_srli_epi32(source, 24));
  // Copies the factor into the upper half too, so all eight 16-bit lanes have it: alpha 64 gives
  // 191 in both halves.
  inverse = _mm_or_si128(inverse, _mm_slli_epi32(inverse, 16));
  __m128i redBlue = _mm_mullo_epi16(_mm_and_si128(target, byteMask), inverse);
  __m128i alphaGreen = _mm_mullo_epi16(_mm_srli_epi16(target, 8), inverse);
  redBlue = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(redBlue, _mm_srli_epi16(redBlue, 8)), half), 8);
  alphaGreen = _mm_add_epi16(_mm_add_epi16(alphaGreen, _mm_srli_epi16(alphaGreen, 8)), half);
  // Alpha and green already stand in the upper byte of their lanes, so clearing the lower byte
  // replaces a shift down and back.
  alphaGreen = _mm_andnot_si128(byteMask, alphaGreen);
  // No byte overflows as long as no source colour exceeds its alpha: alpha + (255 - alpha) is at
  // most 255.
  return _mm_add_epi8(source, _mm_or_si128(redBlue, alphaGreen));
}

void BlendRow(uint32_t* to, const uint32_t* from, int width) {
  int x = 0;
  for (; x + 4 <= width; x += 4) {
    const __m128i source = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + x));
    // A title is mostly clear around its letters.
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(source, _mm_setzero_si128())) == 0xffff) continue;
    auto* target = reinterpret_cast<__m128i*>(to + x);
    _mm_storeu_si128(target, BlendFour(source, _mm_loadu_si128(target)));
  }
  // The last 0 to 3 pixels. A fully clear one multiplies the target by 255 / 255 and leaves it as
  // it was, which is why skipping clear groups above changes nothing.
  for (; x < width; ++x) to[x] = from[x] + ByteMul(to[x], 255 - (from[x] >> 24));
}

}  // namespace

void BlendPremultiplied(QImage& target, QPoint at, const QImage& picture) {
  // `at` may be negative: with x = -5 the area starts at target column 0 and the source pointer at
  // picture column 5.
  const QRect area = QRect(at, picture.size()) & target.rect();
  if (area.isEmpty()) return;
  uchar* rows = target.bits();
  const uchar* pictureRows = picture.constBits();
  for (int y = area.top(); y <= area.bottom(); ++y) {
    const auto* from =
        reinterpret_cast<const uint32_t*>(pictureRows + (y - at.y()) * picture.bytesPerLine()) +
        (area.left() - at.x());
    BlendRow(reinterpret_cast<uint32_t*>(rows + y * target.bytesPerLine()) + area.left(), from,
             area.width());
  }
}

void DrawBorderPixels(QImage& target) {
  const int width = target.width(), height = target.height();
  if (width <= 0 || height <= 0) return;
  uchar* rows = target.bits();
  const qsizetype stride = target.bytesPerLine();
  auto* bottom = reinterpret_cast<uint32_t*>(rows + (height - 1) * stride);
  std::fill(bottom, bottom + width, kBlack);
  for (int y = 0; y < height; ++y) reinterpret_cast<uint32_t*>(rows + y * stride)[width - 1] = kBlack;
}

}  // namespace channel
