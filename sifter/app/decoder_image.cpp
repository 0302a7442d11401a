/*
 * Turns the decoder's 24-bit rows into an independent 32-bit image, flipping bottom-up pictures
 * and cutting off columns beyond the shown width.
 */
#include "sifter/app/decoder_image.h"

namespace sifter::app {

QImage DecoderImage(const CFrameDecoder& decoder) {
  const int width = decoder.width(), height = decoder.height();
  const size_t row = static_cast<size_t>(width) * 3;
  if (width <= 0 || height <= 0 || decoder.pictureLength() < row * static_cast<size_t>(height)) return {};
  const QImage rows(decoder.picture().data(), width, height, static_cast<qsizetype>(row), QImage::Format_BGR888);
  // The wrapper above borrows the decoder's buffer; both branches yield an image with its own
  // pixels.
  QImage upright = decoder.topDown() ? rows.copy() : rows.mirrored(false, true);
  const int shown = decoder.shownWidth();
  if (shown > 0 && shown < width) upright = upright.copy(0, 0, shown, height);
  return upright.convertToFormat(QImage::Format_RGB32);
}

}  // namespace sifter::app
