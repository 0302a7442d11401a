// Our IMA ADPCM decoder against libavcodec's, and the converter's counts.
#include <cmath>
#include <random>
#include <vector>

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "platform/audio/acm_converter.h"
#include "platform/audio/ima_adpcm.h"

namespace audio {
namespace {

// libavcodec's adpcm_ima_wav decoder over whole 508-byte blocks.
std::vector<int16_t> ReferenceDecode(const std::vector<uint8_t>& blocks) {
  const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_ADPCM_IMA_WAV);
  AVCodecContext* context = avcodec_alloc_context3(codec);
  // The packets come without a WAV header, so the decoder must be told the rate, layout, block
  // size and bits a sample before it is opened.
  context->sample_rate = 8000;
  context->ch_layout = AV_CHANNEL_LAYOUT_MONO;
  context->block_align = kImaBlockAlign;
  context->bits_per_coded_sample = 4;
  EXPECT_EQ(avcodec_open2(context, codec, nullptr), 0);
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  std::vector<int16_t> out;
  // Each packet takes a full block from the input, so its length must be a multiple of 508.
  for (size_t at = 0; at < blocks.size(); at += kImaBlockAlign) {
    av_new_packet(packet, kImaBlockAlign);
    std::copy_n(blocks.begin() + static_cast<long>(at), kImaBlockAlign, packet->data);
    EXPECT_EQ(avcodec_send_packet(context, packet), 0);
    while (avcodec_receive_frame(context, frame) == 0) {
      // Planar or packed, mono is one plane of int16.
      const auto* s = reinterpret_cast<const int16_t*>(frame->extended_data[0]);
      out.insert(out.end(), s, s + frame->nb_samples);
    }
    // Releases the packet's data so that the next round can allocate it afresh.
    av_packet_unref(packet);
  }
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&context);
  return out;
}

// One encoder serves all the blocks, so the step index carries over from each to the next, as the
// class intends.
std::vector<uint8_t> ToneBlocks(int blocks, double hertz) {
  CImaEncoder encoder;
  std::vector<uint8_t> out(blocks * kImaBlockAlign);
  std::vector<int16_t> samples(kImaSamplesPerBlock);
  for (int b = 0; b < blocks; ++b) {
    for (size_t i = 0; i < samples.size(); ++i) {
      // Time runs on across blocks: the second starts at sample 1,009, about 0.126 seconds in, so
      // the tone has no jump there.
      const double t = static_cast<double>(b * kImaSamplesPerBlock + i) / 8000;
      samples[i] = static_cast<int16_t>(8000 * std::sin(2 * M_PI * hertz * t));
    }
    encoder.EncodeBlock(std::span<const int16_t, kImaSamplesPerBlock>(samples),
                        std::span<uint8_t, kImaBlockAlign>(out.data() + b * kImaBlockAlign,
                                                           kImaBlockAlign));
  }
  return out;
}

// The seed makes the noise the same in every run. Random codes reach large steps and the clamps
// far more readily than a tone does.
std::vector<uint8_t> NoiseBlocks(int blocks, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> out(blocks * kImaBlockAlign);
  for (auto& b : out) b = static_cast<uint8_t>(random());
  for (int b = 0; b < blocks; ++b) {
    // The headers must be valid for the comparison: the step index is brought into 0 to 88 and the
    // reserved byte is zeroed. The first sample stays random.
    out[b * kImaBlockAlign + 2] = static_cast<uint8_t>(random() % 89);
    out[b * kImaBlockAlign + 3] = 0;
  }
  return out;
}

TEST(ImaAdpcm, DecodesAsLibavcodecDoes) {
  const struct {
    const char* what;
    std::vector<uint8_t> blocks;
  } cases[] = {
      {"one block of a 300 Hz tone", ToneBlocks(1, 300)},
      {"four blocks of a 450 Hz tone", ToneBlocks(4, 450)},
      {"three blocks of noise", NoiseBlocks(3, 7)},
      {"one block of other noise", NoiseBlocks(1, 99)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Sized to the exact count, so the assertion below checks that the decoder fills the vector
    // completely and that the two sample counts agree.
    std::vector<int16_t> ours(ImaSampleCount(c.blocks.size()));
    ASSERT_EQ(DecodeImaBlocks(c.blocks, ours), static_cast<long>(ours.size()));
    EXPECT_EQ(ours, ReferenceDecode(c.blocks));
  }
}

TEST(ImaAdpcm, CountsAndRefusals) {
  EXPECT_EQ(ImaSampleCount(508), 1009u);
  // The last 10 bytes are a 4-byte header and 6 bytes of codes: 1 + 2 x 6 = 13 samples.
  EXPECT_EQ(ImaSampleCount(508 * 2 + 10), 2 * 1009u + 13);  // a short last block
  EXPECT_EQ(ImaSampleCount(508 + 3), 1009u);                // a piece without a header
  const std::vector<uint8_t> block = ToneBlocks(1, 300);
  // One sample too few for a block, which must be refused as a whole.
  std::vector<int16_t> small(1008);
  EXPECT_EQ(DecodeImaBlocks(block, small), -1);
  // A step index past the table is held at its end, not read past it.
  std::vector<uint8_t> damaged = block;
  // 200 is beyond the last index, 88. Only the count is checked, as the decoded sound has no
  // reference here.
  damaged[2] = 200;
  std::vector<int16_t> out(1009);
  EXPECT_EQ(DecodeImaBlocks(damaged, out), 1009);
}

// Covers the three ways to get nothing, namely not open, target too small and no source, and
// compares a good conversion with libavcodec sample by sample.
TEST(AcmConverter, OneBlockGives2018BytesAndFailuresProduceNothing) {
  const std::vector<uint8_t> block = ToneBlocks(1, 300);
  CAcmConverter converter;
  EXPECT_EQ(converter.GetSourceFormat().samplesPerBlock, 1009);
  EXPECT_EQ(converter.GetTargetFormat().avgBytesPerSec, 16000u);
  uint8_t target[2048];
  // A value that no call here should leave behind, so a 0 afterwards proves that Convert wrote it.
  size_t produced = 99;
  EXPECT_EQ(converter.Convert(block.data(), block.size(), target, sizeof target, &produced), 0);
  EXPECT_EQ(produced, 0u) << "not open";
  ASSERT_TRUE(converter.Open());
  EXPECT_EQ(converter.Convert(block.data(), block.size(), target, sizeof target, &produced), 0);
  EXPECT_EQ(produced, 2018u);
  const std::vector<int16_t> reference = ReferenceDecode(block);
  // Puts the samples together low byte first, which checks the byte order of the target as well as
  // the values.
  for (size_t i = 0; i < reference.size(); ++i)
    ASSERT_EQ(static_cast<int16_t>(target[2 * i] | (target[2 * i + 1] << 8)), reference[i]) << i;
  const struct {
    const char* what;
    const uint8_t* source;
    // 2,017 bytes hold 1,008 whole samples, one fewer than the block needs.
    size_t targetSize;
  } failures[] = {{"target one byte short", block.data(), 2017}, {"no source", nullptr, 2048}};
  for (const auto& f : failures) {
    produced = 99;
    EXPECT_EQ(converter.Convert(f.source, block.size(), target, f.targetSize, &produced), 0);
    EXPECT_EQ(produced, 0u) << f.what;
  }
}

}  // namespace
}  // namespace audio
