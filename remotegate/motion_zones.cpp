/*
 * Finds motion between successive pictures by comparing the grey averages of 4 x 4-pixel blocks.
 * SetZones keeps the zones and invalidates the mask; Compare then rescales the zones, rebuilds the
 * mask when the picture size differs, reduces the picture to block averages and sets them against
 * those of the picture before. Each picture becomes the reference for the next one, hit or not.
 */
#include "remotegate/motion_zones.h"

#include <algorithm>
#include <cstdlib>

namespace rgate {

void MotionZone::ScaleTo(int pictureWidth, int pictureHeight) {
  width = pictureWidth;
  height = pictureHeight;
  if (IsEmpty()) {
    top = left = right = bottom = 0;
    return;
  }
  // Multiplying before dividing keeps the precision of the integer arithmetic: byte 44 at height
  // 480 gives 44 x 480 x 4 / 354 = 238.
  top = raw[0] * pictureHeight * 4 / 354;
  left = raw[1] * pictureWidth * 4 / 266;
  right = std::min(raw[2] * pictureWidth * 4 / 266, pictureWidth);
  bottom = std::min(raw[3] * pictureHeight * 4 / 354, pictureHeight);
}

void CMotionComparer::SetZones(const uint8_t* bytes28) {
  zones_ = {};
  zoneCount_ = 0;
  for (int i = 0; i < kMaxZones; ++i) {
    MotionZone zone;
    std::copy(bytes28 + i * 4, bytes28 + i * 4 + 4, zone.raw);
    if (!zone.IsEmpty()) zones_[size_t(zoneCount_++)] = zone;
  }
  // No real picture has size 0, so the next Compare must build a mask for the new zones.
  maskWidth_ = maskHeight_ = 0;
  havePrevious_ = false;
}

void CMotionComparer::BuildMask(int width, int height) {
  const int columns = width / 4, rows = height / 4;
  // Without zones every block is watched.
  mask_.assign(size_t(columns) * size_t(rows), zoneCount_ == 0 ? 1 : 0);
  for (int i = 0; i < zoneCount_; ++i) {
    const MotionZone& z = zones_[size_t(i)];
    if (z.left < 0 || z.top < 0 || z.right > width || z.bottom > height) continue;
    for (int r = z.top / 4; r <= z.bottom / 4; ++r) {
      // Zone rows count upwards and mask rows downwards: with 120 rows, zone row 59 is mask row
      // 60. A bottom edge equal to the height gives row -1, which is skipped.
      const int row = rows - 1 - r;
      if (row < 0 || row >= rows) continue;
      for (int c = z.left / 4; c <= z.right / 4 && c < columns; ++c)
        mask_[size_t(row) * size_t(columns) + size_t(c)] = 1;
    }
  }
  maskWidth_ = width;
  maskHeight_ = height;
  // The block count alone would not show every size change: 640 x 480 and 480 x 640 both have
  // 19200 blocks.
  havePrevious_ = false;
}

bool CMotionComparer::Compare(const uint8_t* picture, int width, int height, int sensitivity) {
  const bool bottomFirst = height < 0;
  const int rows = std::abs(height);
  for (int i = 0; i < zoneCount_; ++i)
    if (zones_[size_t(i)].width != width || zones_[size_t(i)].height != rows)
      zones_[size_t(i)].ScaleTo(width, rows);
  if (width != maskWidth_ || rows != maskHeight_) BuildMask(width, rows);
  const int columns = width / 4, blockRows = rows / 4;
  current_.assign(size_t(columns) * size_t(blockRows), 0);
  for (int y = 0; y < blockRows * 4; ++y) {
    const int source = bottomFirst ? rows - 1 - y : y;
    const uint8_t* line = picture + size_t(source) * size_t(width) * 3;
    int* blocks = &current_[size_t(y / 4) * size_t(columns)];
    for (int x = 0; x < columns * 4; ++x) {
      const uint8_t* p = line + size_t(x) * 3;
      blocks[x / 4] += (p[0] + p[1] + p[2]) / 3;
    }
  }
  for (int& b : current_) b /= 16;
  changed_ = 0;
  bool hit = false;
  if (havePrevious_ && previous_.size() == current_.size()) {
    // Sensitivity 70 asks for a difference above 30; at 100 a difference of 1 is enough.
    const int threshold = 100 - std::clamp(sensitivity, 0, 100);
    for (size_t i = 0; i < current_.size() && !hit; ++i) {
      if (!mask_[i] || std::abs(previous_[i] - current_[i]) <= threshold) continue;
      // The scan ends at the 16th changed block, so changed_ never exceeds 16.
      hit = ++changed_ > kHitBlocks;
    }
  }
  previous_.swap(current_);
  havePrevious_ = true;
  return hit;
}

}  // namespace rgate
