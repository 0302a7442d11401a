// G.721 sound as the sound thread decodes it: a stream from libavcodec's
// G.726 encoder (32 kbit/s; no camera of the simulated board records it),
// longer than a quarter of the 16,384-byte sound buffer, decodes in chunks
// that never exceed the buffer, into the same samples as one independent
// decode of the whole stream, and holds the tone it was made from.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
}

#include "replay/g721_decoder.h"

namespace replay {
namespace {

std::vector<uint8_t> EncodeTone(int samples, double hz) {
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_ADPCM_G726);
  AVCodecContext* c = avcodec_alloc_context3(codec);
  c->sample_rate = 8000;
  c->sample_fmt = AV_SAMPLE_FMT_S16;
  c->bit_rate = 32000;
  av_channel_layout_default(&c->ch_layout, 1);
  EXPECT_EQ(avcodec_open2(c, codec, nullptr), 0);
  AVFrame* frame = av_frame_alloc();
  AVPacket* packet = av_packet_alloc();
  std::vector<uint8_t> out;
  for (int at = 0; at < samples; at += c->frame_size) {
    frame->nb_samples = std::min(c->frame_size, samples - at);
    frame->format = c->sample_fmt;
    av_channel_layout_copy(&frame->ch_layout, &c->ch_layout);
    EXPECT_EQ(av_frame_get_buffer(frame, 0), 0);
    auto* pcm = reinterpret_cast<int16_t*>(frame->data[0]);
    for (int i = 0; i < frame->nb_samples; ++i) pcm[i] = static_cast<int16_t>(8000 * std::sin(2 * M_PI * hz * (at + i) / 8000));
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

std::vector<uint8_t> DecodeWhole(const std::vector<uint8_t>& stream) {
  const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_ADPCM_G726);
  AVCodecContext* c = avcodec_alloc_context3(codec);
  c->sample_rate = 8000;
  c->bits_per_coded_sample = 4;
  av_channel_layout_default(&c->ch_layout, 1);
  EXPECT_EQ(avcodec_open2(c, codec, nullptr), 0);
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  av_new_packet(packet, static_cast<int>(stream.size()));
  std::memcpy(packet->data, stream.data(), stream.size());
  EXPECT_EQ(avcodec_send_packet(c, packet), 0);
  std::vector<uint8_t> out;
  while (avcodec_receive_frame(c, frame) == 0) {
    const auto* bytes = frame->data[0];
    out.insert(out.end(), bytes, bytes + frame->nb_samples * 2);
  }
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&c);
  return out;
}

TEST(G721Decoder, LongFrameDecodesInChunksWithinTheBuffer) {
  const std::vector<uint8_t> stream = EncodeTone(20000, 1000.0);  // 10,000 bytes at 4 bits a sample
  ASSERT_EQ(stream.size(), 10000u);
  CG721Decoder decoder;
  ASSERT_TRUE(decoder.Init());
  std::vector<uint8_t> buffer(kSoundBufferBytes + 16, 0xEE);  // a guard after the buffer
  std::vector<uint8_t> played;
  std::vector<size_t> chunks;
  const size_t produced = decoder.Decode(stream, std::span(buffer).first(kSoundBufferBytes),
                                         [&](std::span<const uint8_t> samples) {
                                           chunks.push_back(samples.size());
                                           played.insert(played.end(), samples.begin(), samples.end());
                                         });
  EXPECT_EQ(produced, 4 * stream.size());
  EXPECT_EQ(chunks, (std::vector<size_t>{16384, 16384, 7232}));
  for (size_t i = kSoundBufferBytes; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], 0xEE) << i;
  EXPECT_EQ(played, DecodeWhole(stream));

  // 1 kHz: two zero crossings a millisecond, 2,000 a second.
  int crossings = 0;
  for (size_t i = 4; i + 1 < played.size(); i += 2) {
    int16_t a, b;
    std::memcpy(&a, &played[i - 2], 2);
    std::memcpy(&b, &played[i], 2);
    if ((a < 0) != (b < 0)) ++crossings;
  }
  EXPECT_NEAR(crossings, 5000, 50);  // 2.5 s
}

}  // namespace
}  // namespace replay
