/*
 * Adapts calls with plain integers and raw buffers to the codecs encoder and decoder. An encode
 * call brings the picture to planar 4:2:0, encodes it into encoded_ and copies the result out only
 * if it fits; a decode call hands over the data and copies the picture out as 24-bit BGR. The two
 * directions share no state. Each needs its Init call first: before that, or after its Close,
 * encoding and decoding give -1.
 */
#include "platform/codecs/vidpack.h"

#include <algorithm>
#include <cstring>

namespace {

// Quality 0..100 to the MPEG-4 quantizer: 100 is the finest (2), 0 the coarsest.
int QuantizerOf(int quality) { return std::clamp(31 - quality * 31 / 100, 2, 31); }

}  // namespace

CVidpackDll::CVidpackDll() = default;
CVidpackDll::~CVidpackDll() = default;

int CVidpackDll::MPEG4EncodeInit(int width, int height, int keyInterval, int bandwidthKbps, int,
                                 int) {
  codecs::Mpeg4EncoderSettings s;
  s.width = width;
  s.height = height;
  s.keyInterval = std::max(1, keyInterval);
  // A negative bandwidth counts as 0, which sets no target rate.
  s.bitrateKbps = std::max(0, bandwidthKbps);
  encoder_ = codecs::Mpeg4Encoder::Create(s);
  if (!encoder_) return 0;
  // Sized once for the converted picture; MPEG4Encode refuses other dimensions, so a conversion
  // cannot run past it.
  yuv_.assign(codecs::PictureBytes(codecs::PixelLayout::Yuv420p, width, height), 0);
  return 1;
}

int CVidpackDll::MPEG4Encode(const uint8_t* picture, uint8_t* output, int width, int height,
                             int* outputLength, int colourFormat, int keyMode, int quality) {
  if (!outputLength) return -1;
  // The capacity has to be read before the length is zeroed for the failure returns. Without one,
  // 640 x 480 assumes 921600 bytes.
  const int capacity = *outputLength > 0 ? *outputLength : width * height * 3;
  *outputLength = 0;
  if (!encoder_ || !picture || !output || width != encoder_->width() ||
      height != encoder_->height())
    return -1;
  codecs::PixelLayout layout;
  if (colourFormat == kColourBgr24)
    layout = codecs::PixelLayout::Bgr24BottomUp;
  else if (colourFormat == kColourUyvy)
    layout = codecs::PixelLayout::Uyvy;
  else if (colourFormat == kColourYuv420)
    layout = codecs::PixelLayout::Yuv420p;
  else
    return -1;
  auto yuv = codecs::ViewOf(codecs::PixelLayout::Yuv420p, width, height, yuv_.data());
  // A planar picture is encoded from the caller's memory and leaves yuv_ untouched.
  if (layout == codecs::PixelLayout::Yuv420p)
    yuv = codecs::ViewOf(layout, width, height, picture);
  else if (!encodeConverter_.Convert(codecs::ViewOf(layout, width, height, picture), yuv))
    return -1;
  // Quality 50 gives quantizer 31 - 15 = 16; 100 gives 0, which is raised to 2.
  if (!encoder_->Encode(yuv, keyMode == 1, QuantizerOf(std::clamp(quality, 0, 100)), encoded_))
    return -1;
  // The length is known only after encoding. A frame that does not fit is refused whole, never
  // cut.
  if (encoded_.data.size() > static_cast<size_t>(capacity)) return -1;
  std::memcpy(output, encoded_.data.data(), encoded_.data.size());
  *outputLength = static_cast<int>(encoded_.data.size());
  return encoded_.key ? 1 : 0;
}

void CVidpackDll::MPEG4EncodeClose() {
  encoder_.reset();
  yuv_.clear();
}

int CVidpackDll::MPEG4DecodeInit(int width, int height, int mode, int flip, int) {
  // The size is only checked here, not kept: each MPEG4Decode call brings its own.
  if (width <= 0 || height <= 0) return 0;
  decoder_ = codecs::Mpeg4Decoder::Create();
  decodeBottomUp_ = mode == 1 || flip != 0;
  return decoder_ ? 1 : 0;
}

int CVidpackDll::MPEG4Decode(const uint8_t* source, uint8_t* destination, int width, int height,
                             int length, int, int) {
  if (!decoder_ || !source || !destination || length <= 0 || width <= 0 || height <= 0)
    return -1;
  if (!decoder_->Decode(source, static_cast<size_t>(length))) return -1;
  const auto layout =
      decodeBottomUp_ ? codecs::PixelLayout::Bgr24BottomUp : codecs::PixelLayout::Bgr24TopDown;
  return decoder_->CopyPicture(layout, width, height, destination) ? 1 : -1;
}

void CVidpackDll::MPEG4DecodeClose(int) { decoder_.reset(); }
