/*
 * Holds one libavcodec decoder with a frame and a packet that are reused for each call. Decode
 * copies the compressed bytes into the packet, sends it and takes the resulting picture into the
 * frame. CopyPicture converts from that frame, so it can be called repeatedly, in different
 * layouts or sizes, between two Decode calls.
 */
#include "platform/codecs/mpeg4_decoder.h"

#include <algorithm>
#include <climits>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace codecs {

std::unique_ptr<Mpeg4Decoder> Mpeg4Decoder::Create() {
  const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_MPEG4);
  if (!codec) return nullptr;
  std::unique_ptr<Mpeg4Decoder> dec(new Mpeg4Decoder());
  dec->context_ = avcodec_alloc_context3(codec);
  dec->frame_ = av_frame_alloc();
  dec->packet_ = av_packet_alloc();
  // Leaving early is enough: the destructor runs on the partly built object, and the libavcodec
  // free functions accept null.
  if (!dec->context_ || !dec->frame_ || !dec->packet_) return nullptr;
  // Frame threading would hold pictures back, and Decode expects each packet's picture straight
  // away.
  dec->context_->thread_count = 1;
  dec->context_->flags |= AV_CODEC_FLAG_LOW_DELAY;
  if (avcodec_open2(dec->context_, codec, nullptr) < 0) return nullptr;
  return dec;
}

Mpeg4Decoder::~Mpeg4Decoder() {
  av_packet_free(&packet_);
  av_frame_free(&frame_);
  avcodec_free_context(&context_);
}

bool Mpeg4Decoder::Decode(const uint8_t* data, size_t length) {
  // Staying well below INT_MAX leaves room for the padding added to the int size.
  if (!data || length == 0 || length > INT_MAX / 2) return false;
  // libavcodec reads up to AV_INPUT_BUFFER_PADDING_SIZE bytes past the end.
  if (av_new_packet(packet_, static_cast<int>(length)) < 0) return false;
  std::copy(data, data + length, packet_->data);
  const int sent = avcodec_send_packet(context_, packet_);
  // Released before the result is checked, so both outcomes free it; the decoder holds its own
  // reference to data it still needs.
  av_packet_unref(packet_);
  if (sent < 0) return false;
  // Emptying the frame resets its size to 0. If no picture follows, width and height therefore
  // give 0 and the converter refuses the copy, whereas a failed send above leaves the previous
  // picture usable.
  av_frame_unref(frame_);
  if (avcodec_receive_frame(context_, frame_) < 0) return false;
  havePicture_ = frame_->width > 0 && frame_->height > 0;
  return havePicture_;
}

int Mpeg4Decoder::width() const { return havePicture_ ? frame_->width : 0; }
int Mpeg4Decoder::height() const { return havePicture_ ? frame_->height : 0; }

bool Mpeg4Decoder::CopyPicture(PixelLayout layout, int width, int height, uint8_t* destination) {
  if (!havePicture_ || !destination) return false;
  PictureView source;
  source.format = frame_->format;
  source.width = frame_->width;
  source.height = frame_->height;
  for (int i = 0; i < 4; ++i) {
    source.data[i] = frame_->data[i];
    source.linesize[i] = frame_->linesize[i];
  }
  return converter_.Convert(source, ViewOf(layout, width, height, destination));
}

}  // namespace codecs
