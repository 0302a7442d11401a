/*
 * Counts the cells in which a board's motion bitmap and a camera's zone bitmap are both set, and
 * reports motion once there are enough. Setup fixes the layout and clears the zone, so SetZone
 * must follow it, and CheckMotion relies on both. SetZone and SetZoneBit keep the zone count in
 * step with the zone bits.
 */
#include "recorder/motion/motion_grid.h"

#include <algorithm>
#include <cstring>

namespace motion {

int CMotionGrid::Setup(int width, int height, int columns, int rows) {
  // 32759 cells come to 4095 bytes here and pass; 32760 come to 4096 and are refused.
  if (columns <= 0 || rows <= 0 || columns * rows / 8 + 1 >= kBitmapBytes) return 0;
  columns_ = columns;
  rows_ = rows;
  width_ = width;
  height_ = height;
  cellWidth_ = width / columns;
  cellHeight_ = height / rows;
  std::memset(zone_, 0, sizeof zone_);
  std::memset(work_, 0, sizeof work_);
  count_ = 0;
  return 1;
}

namespace {
// The whole-number ratio of the larger to the smaller size; 1 without a size.
int Scale(int picture, int base) {
  if (picture <= 0 || base <= 0) return 1;
  // Rounds down: a picture 720 wide on a base of 352 gives 2.
  return std::max(1, base <= picture ? picture / base : base / picture);
}
}  // namespace

void CMotionGrid::SetZone(int boardMode, int wholePicture, const uint8_t* mask, int length,
                          int baseWidth, int baseHeight) {
  if (!boardMode) return;
  if (baseWidth > 0 && baseHeight > 0) {
    baseWidth_ = baseWidth;
    baseHeight_ = baseHeight;
    hScale_ = Scale(width_, baseWidth);
    vScale_ = Scale(height_, baseHeight);
  }
  std::memset(work_, 0, sizeof work_);
  std::memset(zone_, 0, sizeof zone_);
  int cells = columns_ * rows_;
  if (wholePicture) {
    for (int i = 0; i < cells; ++i) SetBitAt(zone_, i, true);
    count_ = cells;
    return;
  }
  if (mask && length > 0) std::memcpy(zone_, mask, std::min(length, kBitmapBytes));
  count_ = 0;
  for (int i = 0; i < cells; ++i) count_ += BitAt(zone_, i);
}

int CMotionGrid::CheckMotion(uint8_t* data, int length, int minimum) {
  if (!data || length <= 0) return 0;
  int bytes = std::min(length, kBitmapBytes);
  // Cleared first, so a short bitmap leaves nothing of an earlier frame.
  std::memset(work_, 0, sizeof work_);
  for (int i = 0; i < bytes; ++i) work_[i] = data[i] & zone_[i];
  // With both scales at 2 and a minimum of 3, 12 cells are needed.
  int needed = hScale_ * vScale_ * minimum;
  int cells = std::min(columns_ * rows_, bytes * 8);
  int count = 0;
  for (int i = 0; i < cells; ++i) {
    if (!BitAt(work_, i)) continue;
    // The count goes up before the test, so even a minimum of 0 takes one set cell.
    if (++count >= needed) {
      // work_ was masked in full above, so leaving the count early still writes back every byte.
      std::memcpy(data, work_, bytes);
      return 1;
    }
  }
  return 0;
}

bool CMotionGrid::GetZoneBit(int column, int row) const {
  return Inside(column, row) && BitAt(zone_, Index(column, row));
}

void CMotionGrid::SetZoneBit(int column, int row, bool on) {
  if (!Inside(column, row)) return;
  int i = Index(column, row);
  // Only a real change moves the count; setting a set bit again leaves it.
  if (BitAt(zone_, i) != on) count_ += on ? 1 : -1;
  SetBitAt(zone_, i, on);
}

bool CMotionGrid::GetWorkBit(int column, int row) const {
  return Inside(column, row) && BitAt(work_, Index(column, row));
}

void CMotionGrid::SetWorkBit(int column, int row, bool on) {
  if (Inside(column, row)) SetBitAt(work_, Index(column, row), on);
}

}  // namespace motion
