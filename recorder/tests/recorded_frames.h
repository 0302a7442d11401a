#pragma once
// Reads a camera's recorded pictures back from the recorded-video database
// with the database's own reader, decoding each, for the tests that check
// what a run recorded.

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/codecs/vidpack.h"
#include "platform/recstore/mp4db.h"
#include "platform/win/systime.h"

namespace recorder::testing {

struct RecordedFrame {
  int64_t ms = 0;  // local time of the frame, in milliseconds
  int keyFrame = 0;
  int event = 0;   // 2 event, 1 pre-event, 0 normal
  bool decoded = false;
  // Mean luma of each 16 x 16 block of the decoded picture, row by row
  // (filled when asked for).
  std::vector<float> blockLuma;
};

// What ReadCamera decodes to.
struct PictureShape {
  int width = 352;
  int height = 240;
  bool blockLuma = false;  // keep each frame's block means
};

// Mean luma of each 16 x 16 block (top row of blocks first) of a decoded
// picture: 24-bit BGR, bottom row first.
inline std::vector<float> BlockLuma(const std::vector<uint8_t>& rgb, int width, int height) {
  const int columns = width / 16, rows = height / 16;
  std::vector<float> blocks(static_cast<size_t>(columns * rows), 0.0f);
  for (int y = 0; y < rows * 16; ++y)
    for (int x = 0; x < columns * 16; ++x) {
      const uint8_t* p = &rgb[(static_cast<size_t>(height - 1 - y) * width + x) * 3];
      blocks[static_cast<size_t>((y / 16) * columns + x / 16)] += (p[0] + 2 * p[1] + p[2]) / 4.0f;
    }
  for (float& b : blocks) b /= 256.0f;
  return blocks;
}

inline int64_t Milliseconds(const win::SYSTEMTIME& t) {
  return static_cast<int64_t>(win::TimeTFromSystemTime(t).value_or(0)) * 1000 + t.wMilliseconds;
}

// The pictures (not the sound) of a camera from `from` on, in order.
inline std::vector<RecordedFrame> ReadCamera(recstore::CMP4DB& reader, int camera,
                                             win::SYSTEMTIME from, PictureShape shape = {}) {
  std::vector<RecordedFrame> frames;
  from.wMilliseconds = 0;
  recstore::tagSAVEPARAM header{};
  if (reader.MoveFirstPosition(0, camera, recstore::kAtOrAfterSecond, &from, &header, nullptr) ==
      0)
    return frames;
  CVidpackDll decoder;
  int width = 0, height = 0;
  std::vector<uint8_t> data, rgb;
  do {
    if (reader.GetCurrentHeader(&header, nullptr) == 0 || header.camera != camera) break;
    if (header.audio != 0) continue;
    data.resize(header.dataLength);
    recstore::tagDB_DATA_POS place{};
    RecordedFrame frame{Milliseconds(header.time), header.keyFrame, header.event, false, {}};
    if (reader.GetCurrentData(data.data(), header.dataLength, nullptr, 0, &place) != 0) {
      if (width == 0) {
        width = shape.width;
        height = shape.height;
        decoder.MPEG4DecodeInit(width, height, 1, 0, 0);
        rgb.resize(static_cast<size_t>(width) * height * 3);
      }
      frame.decoded = decoder.MPEG4Decode(data.data(), rgb.data(), width, height,
                                          static_cast<int>(data.size()), 0, 1) == 1;
      if (frame.decoded && shape.blockLuma) frame.blockLuma = BlockLuma(rgb, width, height);
    }
    frames.push_back(frame);
  } while (reader.MoveNextPosition(nullptr, nullptr) == 0);
  return frames;
}

// The longest time between two neighbouring frames in turn. A key frame
// stored out of turn (2) repeats an earlier picture with its own time (the
// database stores a camera's last key frame again at the start of a new
// volume): it is no step of the timeline, even as the first frame read (the
// oldest volume of a ring that wrapped starts with one).
inline int64_t LongestGap(const std::vector<RecordedFrame>& frames) {
  int64_t gap = 0;
  const RecordedFrame* previous = nullptr;
  for (const RecordedFrame& f : frames) {
    if (f.keyFrame == 2) continue;
    if (previous) gap = std::max(gap, f.ms - previous->ms);
    previous = &f;
  }
  return gap;
}

}  // namespace recorder::testing
