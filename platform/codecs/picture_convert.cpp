/*
 * Describes packed pictures as plane pointers and strides, and converts between such views with
 * libswscale. ViewOf and ScreenRowsOf only fill in a description of memory the caller owns, which
 * must outlive the view. PictureBytes and ViewOf have to agree on the plane layout, since one
 * sizes the buffer and the other addresses it. Convert keeps its scaler until a size or format
 * changes.
 */
#include "platform/codecs/picture_convert.h"

#include <bit>

extern "C" {
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

namespace codecs {

size_t PictureBytes(PixelLayout layout, int width, int height) {
  if (width <= 0 || height <= 0) return 0;
  const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
  switch (layout) {
    case PixelLayout::Bgr24BottomUp:
    case PixelLayout::Bgr24TopDown:
      return pixels * 3;
    case PixelLayout::Uyvy:
      return pixels * 2;
    case PixelLayout::Yuv420p:
      // Odd sides round up for colour: 5 x 3 gives 15 + 2 * (3 * 2) = 27 bytes.
      return pixels + 2 * (static_cast<size_t>((width + 1) / 2) * ((height + 1) / 2));
  }
  return 0;
}

PictureView ViewOf(PixelLayout layout, int width, int height, const uint8_t* picture) {
  PictureView v;
  v.width = width;
  v.height = height;
  // The same view type serves sources and destinations, so const is dropped here; a view of a
  // read-only picture may be used only as a source.
  auto* p = const_cast<uint8_t*>(picture);
  switch (layout) {
    case PixelLayout::Bgr24TopDown:
      v.format = AV_PIX_FMT_BGR24;
      v.data[0] = p;
      v.linesize[0] = width * 3;
      break;
    case PixelLayout::Bgr24BottomUp:
      v.format = AV_PIX_FMT_BGR24;
      // For 4 x 3 the view starts at byte 24 with stride -12, so the rows are read at 24, 12 and
      // 0, top row first.
      v.data[0] = p + static_cast<size_t>(height - 1) * width * 3;
      v.linesize[0] = -width * 3;
      break;
    case PixelLayout::Uyvy:
      v.format = AV_PIX_FMT_UYVY422;
      v.data[0] = p;
      v.linesize[0] = width * 2;
      break;
    case PixelLayout::Yuv420p: {
      const int cw = (width + 1) / 2;
      const int ch = (height + 1) / 2;
      v.format = AV_PIX_FMT_YUV420P;
      v.data[0] = p;
      v.linesize[0] = width;
      // For 5 x 3 the U plane starts at byte 15 and V at 21, ending at 27 as PictureBytes counts.
      v.data[1] = p + static_cast<size_t>(width) * height;
      v.linesize[1] = cw;
      v.data[2] = v.data[1] + static_cast<size_t>(cw) * ch;
      v.linesize[2] = cw;
      break;
    }
  }
  return v;
}

// Qt's RGB32 is a 32-bit value 0xffRRGGBB: bytes B, G, R, unused in memory
// on a little-endian machine only.
static_assert(std::endian::native == std::endian::little);

PictureView ScreenRowsOf(int width, int height, uint8_t* rows, int stride) {
  PictureView v;
  // BGR0 marks the fourth byte as unused rather than as alpha.
  v.format = AV_PIX_FMT_BGR0;
  v.width = width;
  v.height = height;
  v.data[0] = rows;
  v.linesize[0] = stride;
  return v;
}

PictureConverter::~PictureConverter() { sws_freeContext(context_); }

bool PictureConverter::Convert(const PictureView& source, const PictureView& destination) {
  // A view that was never filled in has format -1 and size 0, and is turned away here.
  if (source.width <= 0 || source.height <= 0 || destination.width <= 0 ||
      destination.height <= 0 || source.format < 0 || destination.format < 0)
    return false;
  // Kept by what was asked for: the scaler may change its own flags (an odd
  // width forces full chroma), and a cached context compared by those would
  // be made anew for every picture.
  const Shape shape{source.width, source.height, source.format,
                    destination.width, destination.height, destination.format};
  // A null context also gets here, so a failed creation is tried again on the next call even with
  // the same shape. The scaling choice is not compared because this class sets it only in the
  // constructor.
  if (!context_ || !(shape == shape_)) {
    sws_freeContext(context_);
    context_ = sws_getContext(source.width, source.height,
                              static_cast<AVPixelFormat>(source.format), destination.width,
                              destination.height, static_cast<AVPixelFormat>(destination.format),
                              scaling_ == Scaling::kFast ? SWS_FAST_BILINEAR : SWS_BILINEAR,
                              nullptr, nullptr, nullptr);
    shape_ = shape;
  }
  if (!context_) return false;
  // The whole source goes in as one slice, so a full conversion returns every destination row; any
  // other count is a failure.
  const int rows = sws_scale(context_, source.data, source.linesize, 0, source.height,
                             destination.data, destination.linesize);
  return rows == destination.height;
}

}  // namespace codecs
