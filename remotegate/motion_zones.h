#pragma once
// The picture comparison of the remote motion search: up to seven zones in
// the client's grid scaled to the picture, the mask of 4 x 4-pixel blocks
// they cover (zone rows count from the bottom of the picture), each
// picture's block map of grey averages, and the detection of more than 15
// watched blocks that changed by more than the threshold.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace rgate {

// A zone as the request gives it (top, left, right, bottom in the client's
// grid) and scaled to a picture.
struct MotionZone {
  uint8_t raw[4] = {};
  int top = 0, left = 0, right = 0, bottom = 0;
  int width = 0, height = 0;  // the picture size the scaled values are for

  bool IsEmpty() const { return raw[0] == 0 && raw[1] == 0 && raw[2] == 0 && raw[3] == 0; }
  // top = byte 0 x height x 4 / 354, left = byte 1 x width x 4 / 266, right
  // likewise from byte 2 (at most the width), bottom from byte 3 (at most
  // the height).
  void ScaleTo(int pictureWidth, int pictureHeight);
};

class CMotionComparer {
 public:
  static constexpr int kMaxZones = 7;
  static constexpr int kHitBlocks = 15;  // more changed blocks than this are a hit

  // The zones of the request's 28 bytes: the non-empty ones, in order.
  void SetZones(const uint8_t* bytes28);
  int ZoneCount() const { return zoneCount_; }
  const MotionZone& Zone(int i) const { return zones_[std::size_t(i)]; }

  // Compares a decoded 24-bit picture (height < 0: bottom row first) with
  // the previous one inside the zones; threshold = 100 - sensitivity. The
  // first picture after Reset is only kept. True for a hit.
  bool Compare(const uint8_t* picture, int width, int height, int sensitivity);
  void Reset() { havePrevious_ = false; }
  int LastChangedBlocks() const { return changed_; }

 private:
  void BuildMask(int width, int height);

  std::array<MotionZone, kMaxZones> zones_{};
  int zoneCount_ = 0;
  int maskWidth_ = 0, maskHeight_ = 0;  // picture size of the mask
  std::vector<uint8_t> mask_;
  std::vector<int> previous_, current_;
  bool havePrevious_ = false;
  int changed_ = 0;
};

}  // namespace rgate
