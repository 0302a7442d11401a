#include "recorder/channel/cell_pixels.h"

#include <algorithm>
#include <cstdint>

#include <QRect>

namespace channel {
namespace {

constexpr uint32_t kBlack = 0xff000000;

// Each byte of a pixel times alpha / 255, rounded as the raster engine does.
uint32_t ByteMul(uint32_t pixel, uint32_t alpha) {
  uint32_t redBlue = (pixel & 0xff00ff) * alpha;
  redBlue = ((redBlue + ((redBlue >> 8) & 0xff00ff) + 0x800080) >> 8) & 0xff00ff;
  uint32_t alphaGreen = ((pixel >> 8) & 0xff00ff) * alpha;
  alphaGreen = (alphaGreen + ((alphaGreen >> 8) & 0xff00ff) + 0x800080) & 0xff00ff00;
  return alphaGreen | redBlue;
}

}  // namespace

void BlendPremultiplied(QImage& target, QPoint at, const QImage& picture) {
  const QRect area = QRect(at, picture.size()) & target.rect();
  if (area.isEmpty()) return;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    const auto* from = reinterpret_cast<const uint32_t*>(picture.constScanLine(y - at.y())) +
                       (area.left() - at.x());
    auto* to = reinterpret_cast<uint32_t*>(target.scanLine(y)) + area.left();
    for (int x = 0; x < area.width(); ++x) {
      const uint32_t source = from[x];
      if (source == 0) continue;  // fully transparent
      const uint32_t alpha = source >> 24;
      to[x] = alpha == 255 ? source : source + ByteMul(to[x], 255 - alpha);
    }
  }
}

void DrawBorderPixels(QImage& target) {
  const int width = target.width(), height = target.height();
  if (width <= 0 || height <= 0) return;
  auto* bottom = reinterpret_cast<uint32_t*>(target.scanLine(height - 1));
  std::fill(bottom, bottom + width, kBlack);
  for (int y = 0; y < height; ++y) reinterpret_cast<uint32_t*>(target.scanLine(y))[width - 1] = kBlack;
}

}  // namespace channel
