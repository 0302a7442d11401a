/*
 * Turns a text into a mask of 0 or 255 a pixel and stamps the text colour wherever the mask is
 * set. Both InsertText overloads go through Place, which resolves the font, clips the part to the
 * picture and asks MaskFor for a mask that fits the room left. The burning loops rely on that fit
 * and do not check each pixel against the part again. Font, text and room decide when the mask is
 * redrawn; colour and position are applied at burning.
 */
#include "platform/captioner/captioner.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include "platform/facekit/skin_types.h"

namespace captioner {

namespace {

// The lines are views into `text`, which must outlive them. A final line feed adds no empty line,
// but one in the middle does: "A\n\nB\n" gives "A", "" and "B".
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

struct Yuv {
  uint8_t y, u, v;
};

// Integer BT.601 conversion to video range, with 128 added to round before the shift. Pure red,
// 0x000000FF, gives y 82, u 90, v 240.
Yuv ToYuv(uint32_t colorRef) {
  const int r = colorRef & 0xFF, g = (colorRef >> 8) & 0xFF, b = (colorRef >> 16) & 0xFF;
  return {static_cast<uint8_t>(16 + ((66 * r + 129 * g + 25 * b + 128) >> 8)),
          static_cast<uint8_t>(128 + ((-38 * r - 74 * g + 112 * b + 128) >> 8)),
          static_cast<uint8_t>(128 + ((112 * r - 94 * g - 18 * b + 128) >> 8))};
}

}  // namespace

QFont ToQFont(const win::LOGFONTA& font) {
  facekit::LogFont skinFont;
  // Windows uses the sign to tell character height from cell height; here both give the same size,
  // and a height of 0 becomes 16 pixels below.
  skinFont.height = std::abs(font.lfHeight);
  skinFont.weight = font.lfWeight;
  skinFont.italic = font.lfItalic != 0;
  skinFont.underline = font.lfUnderline != 0;
  // A face name may fill the whole array without a terminating zero, so its length is bounded.
  skinFont.faceName.assign(font.lfFaceName, strnlen(font.lfFaceName, sizeof font.lfFaceName));
  QFont f = facekit::ToQFont(skinFont);
  if (skinFont.height < 1) f.setPixelSize(16);
  // Burnt-in text is either the colour or the picture: no blending.
  f.setStyleStrategy(QFont::NoAntialias);
  return f;
}

void CCaptioner::SetFont(const win::LOGFONTA& font) {
  // The same font again keeps the drawn text (callers set it every picture).
  if (fontResolved_ && std::memcmp(&font, &logFont_, sizeof font) == 0) return;
  logFont_ = font;
  fontResolved_ = false;
  // MaskFor is called with at least one line, so -1 matches no request and forces a redraw in the
  // new font.
  maskMaxLines_ = -1;
}

void CCaptioner::ResolveFont() {
  if (fontResolved_) return;
  font_ = ToQFont(logFont_);
  // Place divides by the line height, so it must not be 0.
  lineHeight_ = std::max(1, QFontMetrics(font_).height());
  fontResolved_ = true;
}

const QFont& CCaptioner::GetFont() {
  ResolveFont();
  return font_;
}

// Expects a resolved font. The reference points at the one kept mask and holds its contents only
// until a call with another text or room replaces it.
const CCaptioner::Mask& CCaptioner::MaskFor(std::string_view text, int maxLines, int maxWidth) {
  if (maxLines == maskMaxLines_ && maxWidth == maskMaxWidth_ && text == mask_.text) return mask_;
  std::vector<std::string_view> lines = SplitLines(text);
  if (static_cast<int>(lines.size()) > maxLines)
    lines.erase(lines.begin(), lines.end() - maxLines);
  const QFontMetrics metrics(font_);
  int width = 0;
  for (auto line : lines)
    width = std::max(width, metrics.horizontalAdvance(QString::fromUtf8(line.data(), line.size())));
  Mask m;
  m.text.assign(text);
  m.lines = static_cast<int>(lines.size());
  // A longer line is cut at the room's width, not wrapped, because the image ends there.
  m.width = std::min(width, maxWidth);
  m.height = m.lines * lineHeight_;
  if (m.width > 0 && m.height > 0) {
    QImage image(m.width, m.height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
      // The inner block ends the painter before the image's pixels are read.
      QPainter painter(&image);
      painter.setFont(font_);
      painter.setPen(Qt::white);
      for (int i = 0; i < m.lines; ++i)
        painter.drawText(0, i * lineHeight_ + metrics.ascent(),
                         QString::fromUtf8(lines[i].data(), lines[i].size()));
    }
    m.alpha.resize(size_t(m.width) * m.height);
    // The mask is strictly on or off: coverage of 128 or more counts as text, anything less as
    // background.
    for (int row = 0; row < m.height; ++row) {
      const auto* pixels = reinterpret_cast<const QRgb*>(image.constScanLine(row));
      for (int col = 0; col < m.width; ++col)
        m.alpha[size_t(row) * m.width + col] = qAlpha(pixels[col]) >= 128 ? 255 : 0;
    }
  }
  mask_ = std::move(m);
  maskMaxLines_ = maxLines;
  maskMaxWidth_ = maxWidth;
  return mask_;
}

const CCaptioner::Mask* CCaptioner::Place(int width, int height, std::string_view text,
                                          const PartRect* part, int* linesFit, int* left,
                                          int* top) {
  ResolveFont();
  PartRect clip{0, 0, width, height};
  // An inverted part becomes empty, since right and bottom are clamped from the clipped left and
  // top. In a 352 x 240 picture, {-100, -100, 1000, 1000} becomes {0, 0, 352, 240}.
  if (part) {
    clip.left = std::clamp(part->left, 0, width);
    clip.top = std::clamp(part->top, 0, height);
    clip.right = std::clamp(part->right, clip.left, width);
    clip.bottom = std::clamp(part->bottom, clip.top, height);
  }
  // The sum is made in 64 bits so that a very large position cannot overflow; negative positions
  // count as 0.
  const int64_t x = int64_t(clip.left) + std::max(0, x_);
  const int64_t y = int64_t(clip.top) + std::max(0, y_);
  if (x >= clip.right || y >= clip.bottom) {
    if (linesFit) *linesFit = 0;
    return nullptr;
  }
  // Only whole lines count: with 40 rows left and a line height of 17, two lines fit. The mask
  // therefore never reaches below clip.bottom.
  const int fit = static_cast<int>((clip.bottom - y) / lineHeight_);
  if (linesFit) *linesFit = fit;
  if (fit == 0 || text.empty()) return nullptr;
  const Mask& m = MaskFor(text, fit, static_cast<int>(clip.right - x));
  if (m.width == 0 || m.height == 0) return nullptr;
  *left = static_cast<int>(x);
  *top = static_cast<int>(y);
  return &m;
}

int CCaptioner::InsertText(uint8_t* picture, int format, int width, int height, uint32_t length,
                           std::string_view text, const PartRect* part, int* linesFit) {
  if (!picture || width <= 0 || height <= 0) return 0;
  if (format != kPictureBgr24 && format != kPictureUyvy) return 0;
  // Computed in 64 bits so that large sizes do not wrap and pass the check; 352 x 240 needs
  // 253,440 bytes in B G R and 168,960 in U Y V Y.
  const uint64_t needed = uint64_t(width) * height * (format == kPictureBgr24 ? 3 : 2);
  if (length < needed) return 0;
  int left = 0, top = 0;
  const Mask* m = Place(width, height, text, part, linesFit, &left, &top);
  if (!m) return 0;
  if (format == kPictureBgr24)
    BurnBgr(picture, width, height, left, top, *m);
  else
    BurnUyvy(picture, width, left, top, *m);
  return 1;
}

int CCaptioner::InsertText(QImage& picture, std::string_view text, const PartRect* part,
                           int* linesFit) {
  if (picture.isNull()) return 0;
  const QImage::Format format = picture.format();
  // The conversion comes before placing, so the caller's picture changes format even when no text
  // is drawn.
  if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
      format != QImage::Format_ARGB32_Premultiplied)
    picture = picture.convertToFormat(QImage::Format_RGB32);
  int left = 0, top = 0;
  const Mask* m = Place(picture.width(), picture.height(), text, part, linesFit, &left, &top);
  if (!m) return 0;
  const QRgb colour = qRgb(color_ & 0xFF, (color_ >> 8) & 0xFF, (color_ >> 16) & 0xFF);
  for (int row = 0; row < m->height; ++row) {
    auto* line = reinterpret_cast<QRgb*>(picture.scanLine(top + row)) + left;
    const uint8_t* alpha = &m->alpha[size_t(row) * m->width];
    for (int col = 0; col < m->width; ++col) {
      if (alpha[col]) line[col] = colour;
    }
  }
  return 1;
}

void CCaptioner::BurnBgr(uint8_t* picture, int width, int height, int left, int top,
                         const Mask& m) const {
  const uint8_t bgr[3] = {static_cast<uint8_t>(color_ >> 16), static_cast<uint8_t>(color_ >> 8),
                          static_cast<uint8_t>(color_)};
  for (int row = 0; row < m.height; ++row) {
    // The bottom row is stored first, so in a picture 240 high the top row seen is stored row 239.
    uint8_t* line = picture + size_t(height - 1 - (top + row)) * width * 3 + size_t(left) * 3;
    const uint8_t* alpha = &m.alpha[size_t(row) * m.width];
    for (int col = 0; col < m.width; ++col) {
      if (alpha[col]) std::memcpy(line + col * 3, bgr, 3);
    }
  }
}

void CCaptioner::BurnUyvy(uint8_t* picture, int width, int left, int top, const Mask& m) const {
  const Yuv c = ToYuv(color_);
  for (int row = 0; row < m.height; ++row) {
    uint8_t* line = picture + size_t(top + row) * width * 2;
    const uint8_t* alpha = &m.alpha[size_t(row) * m.width];
    for (int col = 0; col < m.width; ++col) {
      if (!alpha[col]) continue;
      const int x = left + col;
      line[x * 2 + 1] = c.y;
      // Two neighbouring pixels share one U and one V, so colouring one also tints the other,
      // whose luma stays. For x = 5 the luma is byte 11 and the pair starts at 4, with U in byte 8
      // and V in byte 10.
      const int pair = x & ~1;
      // With an odd width the last pixel has no partner, and its V would fall beyond the row: at
      // width 5, byte 10 of a row of 10 bytes. Such a pixel gets luma only.
      if (pair + 1 < width) {
        line[pair * 2] = c.u;
        line[pair * 2 + 2] = c.v;
      }
    }
  }
}

}  // namespace captioner
