/*
 * Turns rectangles, characters and picture copies into byte writes for planar 4:2:0, UYVY and BGR
 * pictures. Coordinates start at the top left; Fill and Paste translate them to storage order and
 * flip the rows of the bottom-up layout. Text draws each lit font pixel through Fill and relies on
 * it for clipping and colour conversion. A canvas owns no pixels: it writes straight into the
 * caller's buffer, which must outlive it.
 */
#include "platform/boards/m4sim/canvas.h"

#include <algorithm>
#include <cstring>

namespace m4sim {
namespace {

struct Yuv {
  uint8_t y, u, v;
};

// Integer RGB to limited-range YUV: black gives y 16 and white (220 * 255 + 128) / 256 + 16 = 235.
// The chroma results stay within 17 to 240, so the casts to a byte lose nothing.
Yuv ToYuv(Rgb c) {
  const int y = (66 * c.r + 129 * c.g + 25 * c.b + 128) / 256 + 16;
  const int u = (-38 * c.r - 74 * c.g + 112 * c.b + 128) / 256 + 128;
  const int v = (112 * c.r - 94 * c.g - 18 * c.b + 128) / 256 + 128;
  return {static_cast<uint8_t>(y), static_cast<uint8_t>(u), static_cast<uint8_t>(v)};
}

struct Glyph {
  char c;
  uint8_t rows[7];  // five bits a row, most significant of the five on the left
};

constexpr Glyph kFont[] = {
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}},
    {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}},
    {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}},
    {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}},
    {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}},
    {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {':', {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00}},
    {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}},
    {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}},
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}},
    {'D', {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}},
    {'N', {0x11, 0x19, 0x15, 0x13, 0x11, 0x11, 0x11}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
};

// Upper and lower case differ, and a space has no glyph either; null tells Text to leave the cell
// blank.
const Glyph* FindGlyph(char c) {
  for (const Glyph& g : kFont)
    if (g.c == c) return &g;
  return nullptr;
}

}  // namespace

Canvas::Canvas(codecs::PixelLayout layout, int width, int height, uint8_t* data)
    : layout_(layout), width_(width), height_(height), data_(data) {}

void Canvas::Fill(int x, int y, int w, int h, Rgb colour) {
  const int x0 = std::max(0, x), y0 = std::max(0, y);
  const int x1 = std::min(width_, x + w), y1 = std::min(height_, y + h);
  // Besides saving work, this keeps x1 - x0 positive: a negative count would become a huge size in
  // memset.
  if (x0 >= x1 || y0 >= y1) return;
  switch (layout_) {
    case codecs::PixelLayout::Yuv420p: {
      const Yuv c = ToYuv(colour);
      for (int r = y0; r < y1; ++r) std::memset(data_ + size_t(r) * width_ + x0, c.y, x1 - x0);
      const int cw = (width_ + 1) / 2;
      const int ch = (height_ + 1) / 2;
      uint8_t* u = data_ + size_t(width_) * height_;
      uint8_t* v = u + size_t(cw) * ch;
      // One chroma sample covers 2 x 2 pixels, so the start rounds down and the end rounds up.
      // Columns 3 to 5 (x0 = 3, x1 = 6) fill chroma columns 1 and 2, which also tints the
      // neighbouring pixel 2.
      for (int r = y0 / 2; r < (y1 + 1) / 2; ++r) {
        std::memset(u + size_t(r) * cw + x0 / 2, c.u, (x1 + 1) / 2 - x0 / 2);
        std::memset(v + size_t(r) * cw + x0 / 2, c.v, (x1 + 1) / 2 - x0 / 2);
      }
      break;
    }
    case codecs::PixelLayout::Uyvy: {
      const Yuv c = ToYuv(colour);
      for (int r = y0; r < y1; ++r) {
        uint8_t* row = data_ + size_t(r) * width_ * 2;
        for (int px = x0; px < x1; ++px) {
          // Two pixels share one U and V: pixel 5 has its luma at byte 11 but its chroma at bytes
          // 8 and 10, together with pixel 4.
          uint8_t* pair = row + (px & ~1) * 2;
          row[px * 2 + 1] = c.y;
          pair[0] = c.u;
          pair[2] = c.v;
        }
      }
      break;
    }
    case codecs::PixelLayout::Bgr24BottomUp:
    case codecs::PixelLayout::Bgr24TopDown: {
      for (int r = y0; r < y1; ++r) {
        const int stored = layout_ == codecs::PixelLayout::Bgr24BottomUp ? height_ - 1 - r : r;
        uint8_t* p = data_ + (size_t(stored) * width_ + x0) * 3;
        for (int px = x0; px < x1; ++px, p += 3) {
          p[0] = colour.b;
          p[1] = colour.g;
          p[2] = colour.r;
        }
      }
      break;
    }
  }
}

void Canvas::Text(int x, int y, int scale, std::string_view text, Rgb colour) {
  for (size_t i = 0; i < text.size(); ++i) {
    const Glyph* g = FindGlyph(text[i]);
    if (!g) continue;
    // The cell is five columns plus one blank, as TextWidth counts it. The position comes from the
    // index, so a character without a glyph still takes its room.
    const int gx = x + static_cast<int>(i) * 6 * scale;
    for (int row = 0; row < 7; ++row)
      for (int col = 0; col < 5; ++col)
        if (g->rows[row] & (0x10 >> col))
          Fill(gx + col * scale, y + row * scale, scale, scale, colour);
  }
}

void Canvas::Paste(const Canvas& source, int x, int y) {
  if (source.layout_ != layout_) return;
  // Only the right and bottom edges are cut; a negative corner pastes nothing at all.
  const int w = std::min(source.width_, width_ - x);
  const int h = std::min(source.height_, height_ - y);
  if (x < 0 || y < 0 || w <= 0 || h <= 0) return;
  switch (layout_) {
    case codecs::PixelLayout::Uyvy:
      // Position and width are rounded down to even so that U and V stay in phase: x = 3 with w =
      // 5 copies four pixels to column 2.
      for (int r = 0; r < h; ++r)
        std::memcpy(data_ + (size_t(y + r) * width_ + (x & ~1)) * 2,
                    source.data_ + size_t(r) * source.width_ * 2, size_t(w & ~1) * 2);
      break;
    case codecs::PixelLayout::Bgr24BottomUp:
    case codecs::PixelLayout::Bgr24TopDown:
      for (int r = 0; r < h; ++r) {
        const bool up = layout_ == codecs::PixelLayout::Bgr24BottomUp;
        const int to = up ? height_ - 1 - (y + r) : y + r;
        // Both pictures are flipped by their own height, since they may differ in size.
        const int from = up ? source.height_ - 1 - r : r;
        std::memcpy(data_ + (size_t(to) * width_ + x) * 3,
                    source.data_ + size_t(from) * source.width_ * 3, size_t(w) * 3);
      }
      break;
    case codecs::PixelLayout::Yuv420p: {
      for (int r = 0; r < h; ++r)
        std::memcpy(data_ + size_t(y + r) * width_ + x, source.data_ + size_t(r) * source.width_,
                    w);
      const int cw = (width_ + 1) / 2, ch = (height_ + 1) / 2;
      const int scw = (source.width_ + 1) / 2, sch = (source.height_ + 1) / 2;
      for (int plane = 0; plane < 2; ++plane) {
        // Plane 0 is U and plane 1 is V, stored right after the luma: at 352 x 240 they start at
        // bytes 84480 and 105600.
        uint8_t* to = data_ + size_t(width_) * height_ + size_t(plane) * cw * ch;
        const uint8_t* from =
            source.data_ + size_t(source.width_) * source.height_ + size_t(plane) * scw * sch;
        for (int r = 0; r < (h + 1) / 2 && y / 2 + r < ch; ++r)
          std::memcpy(to + size_t(y / 2 + r) * cw + x / 2, from + size_t(r) * scw,
                      std::min((w + 1) / 2, cw - x / 2));
      }
      break;
    }
  }
}

}  // namespace m4sim
