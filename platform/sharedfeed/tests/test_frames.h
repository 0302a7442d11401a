#pragma once
// Frames whose bytes prove they are whole: camera, sequence and length at the
// front, a checksum of everything before it at the end.

#include <cstdint>
#include <cstring>
#include <vector>

namespace sharedfeed::testing {

inline uint32_t Checksum(const uint8_t* bytes, size_t length) {
  uint32_t sum = 2166136261u;
  for (size_t i = 0; i < length; ++i) sum = (sum ^ bytes[i]) * 16777619u;
  return sum;
}

inline std::vector<uint8_t> MakeFrame(uint32_t camera, uint32_t sequence, size_t length) {
  std::vector<uint8_t> frame(length < 16 ? 16 : length);
  uint32_t head[3] = {camera, sequence, static_cast<uint32_t>(frame.size())};
  std::memcpy(frame.data(), head, sizeof head);
  for (size_t i = 12; i + 4 < frame.size(); ++i)
    frame[i] = static_cast<uint8_t>(i * 31 + sequence * 7 + camera);
  uint32_t sum = Checksum(frame.data(), frame.size() - 4);
  std::memcpy(frame.data() + frame.size() - 4, &sum, 4);
  return frame;
}

// True when the bytes are one whole frame of this camera and sequence.
inline bool FrameIsWhole(const uint8_t* bytes, size_t length, uint32_t camera, uint32_t sequence) {
  if (length < 16) return false;
  uint32_t head[3];
  std::memcpy(head, bytes, sizeof head);
  uint32_t sum;
  std::memcpy(&sum, bytes + length - 4, 4);
  return head[0] == camera && head[1] == sequence && head[2] == length &&
         sum == Checksum(bytes, length - 4);
}

}  // namespace sharedfeed::testing
