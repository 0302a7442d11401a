#include "platform/codecs/screen_convert.h"

#include "platform/codecs/argb_scaler.h"
#include "platform/codecs/uyvy_argb.h"
#include "platform/codecs/uyvy_scale_down.h"

#include <libyuv/convert_argb.h>

#include <vector>

namespace codecs {
namespace {

// A picture another thread wrote is read from the lines that thread left
// in its own cache or in memory: asked for all at once before the
// conversion, their reads overlap instead of following its pace.
void PrefetchForReading(const uint8_t* picture, size_t bytes) {
  for (size_t at = 0; at < bytes; at += 64) __builtin_prefetch(picture + at);
}

}  // namespace

bool ConvertForScreen(PixelLayout layout, int width, int height, const uint8_t* picture,
                      uint8_t* rows, int stride, int rowsWidth, int rowsHeight,
                      StreamedRows streamed) {
  if (!picture || !rows || width <= 0 || height <= 0 || rowsWidth <= 0 || rowsHeight <= 0)
    return false;
  const bool same = width == rowsWidth && height == rowsHeight;
  PrefetchForReading(picture, PictureBytes(layout, width, height));
  if (!same) PrefetchScaleTarget(rows, stride, rowsWidth, rowsHeight, streamed);
  if (!same && layout == PixelLayout::Uyvy &&
      ScaleDownUyvyToArgb(picture, width, height, rows, stride, rowsWidth, rowsHeight, streamed))
    return true;
  thread_local std::vector<uint8_t> unscaled;
  uint8_t* target = rows;
  int targetStride = stride;
  if (!same) {
    unscaled.resize(static_cast<size_t>(width) * height * 4);
    target = unscaled.data();
    targetStride = width * 4;
  }
  int converted = -1;
  switch (layout) {
    case PixelLayout::Uyvy:
      converted = UyvyToArgb(picture, width * 2, target, targetStride, width, height) ? 0 : -1;
      break;
    case PixelLayout::Bgr24TopDown:
      converted = libyuv::RGB24ToARGB(picture, width * 3, target, targetStride, width, height);
      break;
    case PixelLayout::Bgr24BottomUp:
      // A negative height reads the rows from the last.
      converted = libyuv::RGB24ToARGB(picture, width * 3, target, targetStride, width, -height);
      break;
    case PixelLayout::Yuv420p:
      return false;
  }
  if (converted != 0) return false;
  if (same) return true;
  return ScaleArgbBilinear(unscaled.data(), width * 4, width, height, rows, stride, rowsWidth,
                           rowsHeight, streamed);
}

}  // namespace codecs
