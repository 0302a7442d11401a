#pragma once
// MPEG-4 Part 2 (simple profile) encoder on libavcodec: one picture in, one
// frame out, no frame delay (no B-frames), a key frame at every interval or on
// request. Every key frame carries the stream headers, so each key frame
// decodes on its own.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/codecs/picture_convert.h"

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

namespace codecs {

struct Mpeg4EncoderSettings {
  int width = 0;
  int height = 0;
  int frameRate = 30;
  int keyInterval = 30;  // frames between key frames, at least 1
  bool keyOnly = false;  // every frame a key frame
  int bitrateKbps = 0;   // above 0: steer to this rate; else a fixed quantizer
};

struct EncodedFrame {
  std::vector<uint8_t> data;
  bool key = false;
};

class Mpeg4Encoder {
 public:
  // Null with a reason in *error when libavcodec refuses the settings.
  static std::unique_ptr<Mpeg4Encoder> Create(const Mpeg4EncoderSettings& settings,
                                              std::string* error = nullptr);
  ~Mpeg4Encoder();
  Mpeg4Encoder(const Mpeg4Encoder&) = delete;
  Mpeg4Encoder& operator=(const Mpeg4Encoder&) = delete;

  // Encodes a planar 4:2:0 picture of the encoder's size. The quantizer
  // (clamped to 2..31) applies in fixed-quantizer mode. False on failure.
  bool Encode(const PictureView& yuv420, bool forceKey, int quantizer, EncodedFrame& out);

  int width() const { return settings_.width; }
  int height() const { return settings_.height; }

 private:
  explicit Mpeg4Encoder(const Mpeg4EncoderSettings& settings) : settings_(settings) {}

  Mpeg4EncoderSettings settings_;
  AVCodecContext* context_ = nullptr;
  AVFrame* frame_ = nullptr;
  AVPacket* packet_ = nullptr;
  int64_t pts_ = 0;
};

}  // namespace codecs
