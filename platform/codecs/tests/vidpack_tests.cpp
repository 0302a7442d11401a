/*
 * Encodes pictures of four coloured quadrants and decodes them again, checking return codes, row
 * order and sizes. EncodeOne produces the frames for the direct codec tests, and QuadrantError
 * measures the decoded picture at the quadrants' centres, which tolerates lossy coding but not a
 * flip. The encoder tests read 1 as a key frame, 0 as an inter frame and -1 as a failure. Encoders
 * and decoders carry state between calls, so the order of calls within a test matters.
 */
#include "platform/codecs/vidpack.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/codecs/audpack.h"
#include "platform/codecs/encoder_pool.h"
#include "platform/codecs/tests/test_pictures.h"

using codecs_test::QuadrantError;
using codecs_test::QuadrantPicture;

namespace {

// Reverses the order of the rows and leaves each row's bytes as they are, so a bottom-up picture
// becomes the top-down one QuadrantError expects.
std::vector<uint8_t> Flip(const std::vector<uint8_t>& pic, int width, int height) {
  std::vector<uint8_t> out(pic.size());
  const size_t row = static_cast<size_t>(width) * 3;
  for (int y = 0; y < height; ++y)
    std::copy_n(&pic[y * row], row, &out[(height - 1 - y) * row]);
  return out;
}

std::vector<uint8_t> EncodeOne(CVidpackDll& enc, const std::vector<uint8_t>& pic, int w, int h,
                               int keyMode, int* result) {
  std::vector<uint8_t> out(static_cast<size_t>(w) * h * 3);
  // The length goes in as the room in the output and comes back as the frame's size.
  int length = static_cast<int>(out.size());
  *result = enc.MPEG4Encode(pic.data(), out.data(), w, h, &length, 0, keyMode, 90);
  // Clamped because a negative length cast to size_t would ask for an enormous vector.
  out.resize(std::max(length, 0));
  return out;
}

}  // namespace

TEST(Vidpack, EncodedFrameDecodesInBothRowOrders) {
  const int w = 352, h = 240;
  const auto pic = QuadrantPicture(w, h);
  CVidpackDll enc;
  ASSERT_EQ(enc.MPEG4EncodeInit(w, h, 255, 0, 0, 0), 1);
  int r = -1;
  const auto key = EncodeOne(enc, pic, w, h, -1, &r);
  EXPECT_EQ(r, 1) << "the first frame is a key frame";
  const auto inter = EncodeOne(enc, pic, w, h, -1, &r);
  EXPECT_EQ(r, 0);
  // Only the result matters here; this frame is dropped, so the decoder below sees the first key
  // frame and then the inter frame that followed it.
  EncodeOne(enc, pic, w, h, 1, &r);
  EXPECT_EQ(r, 1) << "a key request is honoured";

  std::vector<uint8_t> out(static_cast<size_t>(w) * h * 3);
  CVidpackDll software;  // mode 0: top row first
  ASSERT_EQ(software.MPEG4DecodeInit(w, h, 0, 0, 0), 1);
  ASSERT_EQ(software.MPEG4Decode(key.data(), out.data(), w, h, int(key.size()), 0, 0), 1);
  EXPECT_LT(QuadrantError(out, w, h), 24);
  // Uses the decoder that has just taken the key frame, since an inter frame builds on the picture
  // before it.
  ASSERT_EQ(software.MPEG4Decode(inter.data(), out.data(), w, h, int(inter.size()), 0, 0), 1);
  EXPECT_LT(QuadrantError(out, w, h), 24);

  CVidpackDll board;  // mode 1: bottom row first, like the pictures handed in
  ASSERT_EQ(board.MPEG4DecodeInit(w, h, 1, 0, 0), 1);
  ASSERT_EQ(board.MPEG4Decode(key.data(), out.data(), w, h, int(key.size()), 0, 1), 1);
  // The output is bottom row first, so it is flipped before the comparison.
  EXPECT_LT(QuadrantError(Flip(out, w, h), w, h), 24);
}

TEST(Vidpack, BadInputFailsWithoutWriting) {
  CVidpackDll enc;
  const auto pic = QuadrantPicture(64, 48);
  std::vector<uint8_t> out(64 * 48 * 3);
  int length = 0;
  EXPECT_EQ(enc.MPEG4Encode(pic.data(), out.data(), 64, 48, &length, 0, 1, 80), -1)
      << "not initialised";
  ASSERT_EQ(enc.MPEG4EncodeInit(64, 48, 30, 0, 0, 0), 1);
  length = 0;
  EXPECT_EQ(enc.MPEG4Encode(pic.data(), out.data(), 64, 48, &length, 7, 1, 80), -1)
      << "unknown colour format";
  length = 0;
  EXPECT_EQ(enc.MPEG4Encode(pic.data(), out.data(), 32, 48, &length, 0, 1, 80), -1)
      << "size differs from the initialised one";
  // Eight bytes of room cannot hold the frame; the failed call must also set the length back to 0.
  length = 8;
  EXPECT_EQ(enc.MPEG4Encode(pic.data(), out.data(), 64, 48, &length, 0, 1, 80), -1)
      << "frame larger than the output";
  EXPECT_EQ(length, 0);

  CVidpackDll dec;
  ASSERT_EQ(dec.MPEG4DecodeInit(64, 48, 0, 0, 0), 1);
  const uint8_t junk[64] = {1, 2, 3};
  EXPECT_EQ(dec.MPEG4Decode(junk, out.data(), 64, 48, sizeof junk, 0, 0), -1);
}

TEST(EncoderPool, SizeChangeRecreatesTheEncoderWithAKeyFrame) {
  CEncoderPool pool;
  ASSERT_EQ(pool.Init(), 1);
  std::vector<uint8_t> out(720 * 576 * 3 + 16);
  // The key mode stays at -1, so a key frame comes from the pool's own choice and not from a
  // request.
  auto encode = [&](int w, int h, int quality = 80, int kind = 6, int camera = 3) {
    const auto pic = QuadrantPicture(w, h);
    int length = static_cast<int>(out.size());
    const int r = pool.Encode(kind, camera, pic.data(), w, h, 0, out.data(), &length, quality,
                              -1, 255);
    if (r < 0) {
      EXPECT_EQ(length, 0);
    }
    return r;
  };
  EXPECT_EQ(encode(352, 240), 1);
  EXPECT_EQ(encode(352, 240), 0);
  EXPECT_EQ(encode(704, 480), 1) << "first frame after the size change";
  EXPECT_EQ(encode(704, 480), 0);

  EXPECT_EQ(encode(352, 240, 101), -1) << "quality above 100 is a failure, not an inter frame";
  EXPECT_EQ(encode(352, 240, -1), -1);
  EXPECT_EQ(encode(352, 240, 80, 5), -1) << "only software MPEG-4";
  EXPECT_EQ(encode(352, 240, 80, 6, 32), -1) << "camera out of range";
  EXPECT_EQ(encode(352, 240, 80, 6, -1), -1);
  pool.Close();
  EXPECT_FALSE(pool.IsReady());
}

TEST(Audpack, DecodesAtTheStreamSizeTopRowFirst) {
  const int w = 176, h = 144;
  CVidpackDll enc;
  ASSERT_EQ(enc.MPEG4EncodeInit(w, h, 30, 0, 0, 0), 1);
  int r = -1;
  const auto frame = EncodeOne(enc, QuadrantPicture(w, h), w, h, 1, &r);
  ASSERT_EQ(r, 1);

  CAudpack dec;
  tag_INITIALIZE_PARAM init{0, 352, 240, 3, 1, 1, 73, 0};
  ASSERT_EQ(dec.Initialize(&init), 1);
  // Room for the full 352x240 destination, though the stream is only 176x144.
  std::vector<uint8_t> out(352 * 240 * 3);
  tag_DECOMPRESS_PARAM p{frame.data(), int(frame.size()), out.data(), 0, 0, 0};
  ASSERT_EQ(dec.Decompress(&p), 1);
  EXPECT_EQ(p.width, w);
  EXPECT_EQ(p.height, h);
  // The rows are packed at the stream's width, so the picture is the first 176 * 144 * 3 = 76032
  // bytes.
  out.resize(size_t(w) * h * 3);
  EXPECT_LT(QuadrantError(out, w, h), 24);

  tag_INITIALIZE_PARAM small{0, 64, 48, 3, 1, 1, 73, 0};
  ASSERT_EQ(dec.Initialize(&small), 1);
  EXPECT_EQ(dec.Decompress(&p), 0) << "a stream larger than the destination is refused";
  dec.Release();
  EXPECT_EQ(dec.Decompress(&p), 0);
}
