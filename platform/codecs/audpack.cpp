/*
 * Decodes MPEG-4 frames to packed BGR and, when asked, softens the block edges in the caller's
 * buffer. Initialize sets the decoder, the largest picture area and the filter; Decompress gives 0
 * until it has succeeded and again after Release.
 */
#include "platform/codecs/audpack.h"

#include <cstdlib>

namespace {

// Averages the two pixels on each side of every block edge along one line of
// samples (stride apart) when their step is below the threshold.
void SmoothEdges(uint8_t* line, int count, int stride, int threshold) {
  // At i = 8 the pair is pixels 7 and 8, the last of one block and the first of the next.
  for (int i = 8; i < count; i += 8) {
    uint8_t* a = line + (i - 1) * stride;
    uint8_t* b = line + i * stride;
    for (int c = 0; c < 3; ++c) {
      const int step = std::abs(a[c] - b[c]);
      if (step == 0 || step >= threshold) continue;
      // Each side moves halfway to the mean: 100 and 110 have mean 105 and become 102 and 107.
      const int mean = (a[c] + b[c] + 1) / 2;
      a[c] = static_cast<uint8_t>((a[c] + mean) / 2);
      b[c] = static_cast<uint8_t>((b[c] + mean) / 2);
    }
  }
}

}  // namespace

CAudpack::CAudpack() = default;
CAudpack::~CAudpack() = default;

int CAudpack::Initialize(const tag_INITIALIZE_PARAM* param) {
  Release();
  if (!param || param->width <= 0 || param->height <= 0 || param->width > 4096 ||
      param->height > 4096)
    return 0;
  decoder_ = codecs::Mpeg4Decoder::Create();
  if (!decoder_) return 0;
  width_ = param->width;
  height_ = param->height;
  edgeDetect_ = param->edgeDetect != 0;
  threshold_ = param->threshold;
  return 1;
}

int CAudpack::Decompress(tag_DECOMPRESS_PARAM* param) {
  if (!decoder_ || !param || !param->source || !param->destination || param->sourceLength <= 0)
    return 0;
  if (!decoder_->Decode(param->source, static_cast<size_t>(param->sourceLength))) return 0;
  const int w = decoder_->width(), h = decoder_->height();
  // Only the area is compared, in 64 bits so that the product cannot overflow.
  if (static_cast<int64_t>(w) * h > static_cast<int64_t>(width_) * height_) return 0;
  if (!decoder_->CopyPicture(codecs::PixelLayout::Bgr24TopDown, w, h, param->destination))
    return 0;
  if (edgeDetect_ && threshold_ > 0) {
    // Rows first, then columns over the result, where a step is a whole row of w * 3 bytes.
    for (int y = 0; y < h; ++y) SmoothEdges(param->destination + size_t(y) * w * 3, w, 3, threshold_);
    for (int x = 0; x < w; ++x) SmoothEdges(param->destination + size_t(x) * 3, h, w * 3, threshold_);
  }
  param->width = w;
  param->height = h;
  return 1;
}

void CAudpack::Release() {
  decoder_.reset();
  width_ = height_ = 0;
}
