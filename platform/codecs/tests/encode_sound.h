/*
 * Cuts 16-bit samples into frames of one size, sends them to the chosen encoder and joins the
 * packets it returns into one byte vector. The context, frame and packet live for one call. Failed
 * steps are reported through EXPECT, which marks the calling test as failed without ending it.
 */
#pragma once
// Sound encoded by libavcodec's own encoders (mono, 8 kHz, 16-bit input),
// for the decoders' tests.

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace codecs::testing {

// codedBits: G.726 bits a sample (its bit rate is 8,000 x bits); 0 else.
inline std::vector<uint8_t> EncodeSound(AVCodecID id, int codedBits,
                                        const std::vector<int16_t>& pcm) {
  const AVCodec* codec = avcodec_find_encoder(id);
  AVCodecContext* c = avcodec_alloc_context3(codec);
  c->sample_rate = 8000;
  c->ch_layout = AV_CHANNEL_LAYOUT_MONO;
  c->sample_fmt = AV_SAMPLE_FMT_S16;
  c->bits_per_coded_sample = codedBits;
  if (codedBits) c->bit_rate = 8000 * codedBits;
  EXPECT_EQ(avcodec_open2(c, codec, nullptr), 0);
  // The PCM encoders take frames of any length and leave frame_size at 0; those get 400 samples at
  // a time.
  const size_t frameSize = c->frame_size > 0 ? static_cast<size_t>(c->frame_size) : 400;
  AVFrame* frame = av_frame_alloc();
  AVPacket* packet = av_packet_alloc();
  std::vector<uint8_t> out;
  // Only whole frames are sent: 1,000 samples in frames of 400 give 800 coded ones.
  for (size_t at = 0; at + frameSize <= pcm.size(); at += frameSize) {
    frame->nb_samples = static_cast<int>(frameSize);
    frame->format = AV_SAMPLE_FMT_S16;
    frame->sample_rate = 8000;
    av_channel_layout_copy(&frame->ch_layout, &c->ch_layout);
    // The buffer is sized from the sample count, format and channel layout, so these are set
    // first, and again each turn because av_frame_unref clears them.
    EXPECT_EQ(av_frame_get_buffer(frame, 0), 0);
    std::memcpy(frame->data[0], pcm.data() + at, frameSize * 2);
    EXPECT_EQ(avcodec_send_frame(c, frame), 0);
    av_frame_unref(frame);
    while (avcodec_receive_packet(c, packet) == 0) {
      out.insert(out.end(), packet->data, packet->data + packet->size);
      av_packet_unref(packet);
    }
  }
  av_packet_free(&packet);
  av_frame_free(&frame);
  avcodec_free_context(&c);
  return out;
}

}  // namespace codecs::testing
