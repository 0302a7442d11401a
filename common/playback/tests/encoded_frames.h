/*
 * Paints synthetic BGR pictures, encodes them in memory and builds the record headers to store
 * them with. A test takes the frames in order from EncodeStream, passes each one's key flag and
 * byte count to PictureHeader, then sets the time and other fields its record needs.
 */
#pragma once
// Small MPEG-4 streams made on the spot for the decoder tests: a gradient
// that moves a little from frame to frame, a key frame first.

#include <cstdint>
#include <vector>

#include "platform/codecs/vidpack.h"
#include "platform/recstore/records.h"

namespace replay::testing {

struct EncodedFrame {
  std::vector<uint8_t> data;
  bool key = false;
};

// A failed start or a failed frame gives an empty vector, not a partial stream, so callers check
// the size.
inline std::vector<EncodedFrame> EncodeStream(int width, int height, int count,
                                              int keyInterval = 10) {
  CVidpackDll encoder;
  std::vector<EncodedFrame> frames;
  if (encoder.MPEG4EncodeInit(width, height, keyInterval, 0, 0, 0) != 1) return frames;
  std::vector<uint8_t> picture(size_t(width) * height * 3);
  for (int i = 0; i < count; ++i) {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        uint8_t* p = &picture[(size_t(y) * width + x) * 3];
        p[0] = uint8_t(x + i * 3);
        p[1] = uint8_t(y * 2);
        p[2] = uint8_t((x + y) / 2);
      }
    EncodedFrame f;
    f.data.resize(picture.size());
    // Set to the buffer's size before the call; afterwards it is the coded length the buffer is
    // cut to.
    int length = int(f.data.size());
    const int kind = encoder.MPEG4Encode(picture.data(), f.data.data(), width, height, &length,
                                         CVidpackDll::kColourBgr24, i == 0 ? 1 : 0, 80);
    if (kind < 0) return {};
    f.data.resize(size_t(length));
    f.key = kind == 1;
    frames.push_back(std::move(f));
  }
  return frames;
}

inline recstore::tagSAVEPARAM PictureHeader(int camera, int codec, int sizeCode, bool key,
                                            uint32_t length) {
  recstore::tagSAVEPARAM h{};
  h.marker = recstore::kRecordMarker;
  h.camera = uint8_t(camera);
  h.codec = uint8_t(codec);
  h.sizeCode = uint8_t(sizeCode);
  h.keyFrame = key ? 1 : 0;
  h.dataLength = length;
  // Equal to the data length, so a caller that adds text must raise it.
  h.totalLength = length;
  return h;
}

}  // namespace replay::testing
