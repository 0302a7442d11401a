#include "replay/g721_decoder.h"

#include <algorithm>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
}

namespace replay {

CG721Decoder::~CG721Decoder() {
  av_packet_free(&packet_);
  av_frame_free(&frame_);
  avcodec_free_context(&context_);
}

bool CG721Decoder::Init() {
  const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_ADPCM_G726);
  if (codec == nullptr) return false;
  context_ = avcodec_alloc_context3(codec);
  frame_ = av_frame_alloc();
  packet_ = av_packet_alloc();
  if (context_ == nullptr || frame_ == nullptr || packet_ == nullptr) return false;
  context_->sample_rate = 8000;
  av_channel_layout_default(&context_->ch_layout, 1);
  context_->bits_per_coded_sample = 4;
  return avcodec_open2(context_, codec, nullptr) == 0;
}

size_t CG721Decoder::Decode(std::span<const uint8_t> input, std::span<uint8_t> buffer,
                            const std::function<void(std::span<const uint8_t>)>& sink) {
  if (context_ == nullptr || buffer.size() < 4) return 0;
  const size_t chunk = buffer.size() / 4;
  size_t produced = 0;
  for (size_t at = 0; at < input.size(); at += chunk) {
    const size_t length = std::min(chunk, input.size() - at);
    if (av_new_packet(packet_, static_cast<int>(length)) != 0) break;
    std::memcpy(packet_->data, input.data() + at, length);
    const int sent = avcodec_send_packet(context_, packet_);
    av_packet_unref(packet_);
    if (sent != 0) break;
    size_t filled = 0;
    while (avcodec_receive_frame(context_, frame_) == 0) {
      const size_t bytes = static_cast<size_t>(frame_->nb_samples) * 2;
      const size_t take = std::min(bytes, buffer.size() - filled);
      std::memcpy(buffer.data() + filled, frame_->data[0], take);
      filled += take;
      av_frame_unref(frame_);
    }
    if (filled > 0) sink(buffer.first(filled));
    produced += filled;
  }
  return produced;
}

}  // namespace replay
