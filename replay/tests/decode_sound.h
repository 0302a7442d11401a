#pragma once
// Sound decoded by libavcodec's own decoders (mono, 8 kHz): the independent
// decode the playback program's sound is checked against.

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace replay::testing {

// Each packet sent as it stands; blockAlign for the block codecs (0 else).
inline std::vector<int16_t> DecodeSound(AVCodecID id, int codedBits, int blockAlign,
                                        const std::vector<std::vector<uint8_t>>& packets) {
  const AVCodec* codec = avcodec_find_decoder(id);
  AVCodecContext* c = avcodec_alloc_context3(codec);
  c->sample_rate = 8000;
  c->ch_layout = AV_CHANNEL_LAYOUT_MONO;
  c->bits_per_coded_sample = codedBits;
  c->block_align = blockAlign;
  EXPECT_EQ(avcodec_open2(c, codec, nullptr), 0);
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  std::vector<int16_t> pcm;
  for (const std::vector<uint8_t>& data : packets) {
    av_new_packet(packet, static_cast<int>(data.size()));
    std::memcpy(packet->data, data.data(), data.size());
    EXPECT_EQ(avcodec_send_packet(c, packet), 0);
    av_packet_unref(packet);
    while (avcodec_receive_frame(c, frame) == 0) {
      const auto* samples = reinterpret_cast<const int16_t*>(frame->data[0]);
      pcm.insert(pcm.end(), samples, samples + frame->nb_samples);
    }
  }
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&c);
  return pcm;
}

}  // namespace replay::testing
