#pragma once
// MPEG-4 Part 2 decoder on libavcodec: one frame in, one picture out, written
// in the layout and size the caller asks for (scaled when the stream's own
// size differs). Frames before the first key frame give no picture.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/codecs/picture_convert.h"

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

namespace codecs {

class Mpeg4Decoder {
 public:
  static std::unique_ptr<Mpeg4Decoder> Create();
  ~Mpeg4Decoder();
  Mpeg4Decoder(const Mpeg4Decoder&) = delete;
  Mpeg4Decoder& operator=(const Mpeg4Decoder&) = delete;

  // Decodes one frame; true when it gave a picture.
  bool Decode(const uint8_t* data, size_t length);
  // The last picture's own size (0 before the first).
  int width() const;
  int height() const;
  // Writes the last picture into destination (width x height in layout).
  bool CopyPicture(PixelLayout layout, int width, int height, uint8_t* destination);

 private:
  Mpeg4Decoder() = default;

  AVCodecContext* context_ = nullptr;
  AVFrame* frame_ = nullptr;
  AVPacket* packet_ = nullptr;
  bool havePicture_ = false;
  PictureConverter converter_;
};

}  // namespace codecs
