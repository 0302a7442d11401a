#pragma once
// The picture a frame decoder holds as an image (upright, the shown width).

#include <QImage>

#include "sifter/frame_decoder.h"

namespace sifter::app {

// A null image when the decoder holds no picture.
QImage DecoderImage(const CFrameDecoder& decoder);

}  // namespace sifter::app
