#pragma once
// CMotionGrid: the zone bitmap of a board camera and the test of the board's
// motion bitmap against it. Bitmaps hold one bit per 16 x 16 cell, cells row
// by row from the top, most significant bit first.

#include <cstdint>

namespace motion {

class CMotionGrid {
 public:
  static constexpr int kBitmapBytes = 4096;

  // 0 when the layout is refused (no cells, or a bitmap of 4096 bytes or more).
  int Setup(int width, int height, int columns, int rows);
  // Takes the zone from `mask` (or the whole picture) and the scale between
  // the base size the zones were drawn on and the picture.
  void SetZone(int boardMode, int wholePicture, const uint8_t* mask, int length, int baseWidth,
               int baseHeight);
  // 1 when enough zone cells of `data` are set: at least one, and at least
  // horizontal x vertical scale x `minimum`. Then the masked bitmap is written
  // back over the data (never past `length`); otherwise the data stay.
  int CheckMotion(uint8_t* data, int length, int minimum);

  bool GetZoneBit(int column, int row) const;
  void SetZoneBit(int column, int row, bool on);
  bool GetWorkBit(int column, int row) const;
  void SetWorkBit(int column, int row, bool on);

  int GetZoneCount() const { return count_; }
  int GetColumns() const { return columns_; }
  int GetRows() const { return rows_; }
  int GetHorizontalScale() const { return hScale_; }
  int GetVerticalScale() const { return vScale_; }

 private:
  int Index(int column, int row) const { return row * columns_ + column; }
  bool Inside(int column, int row) const {
    return column >= 0 && row >= 0 && column < columns_ && row < rows_;
  }

  uint8_t zone_[kBitmapBytes] = {};
  uint8_t work_[kBitmapBytes] = {};
  int columns_ = 0, rows_ = 0;
  int width_ = 0, height_ = 0;
  int cellWidth_ = 0, cellHeight_ = 0;
  int baseWidth_ = 0, baseHeight_ = 0;
  int hScale_ = 1, vScale_ = 1;
  int count_ = 0;
};

// Bit `index` of an MSB-first bitmap.
inline bool BitAt(const uint8_t* bits, int index) {
  return (bits[index >> 3] >> (7 - (index & 7))) & 1;
}
inline void SetBitAt(uint8_t* bits, int index, bool on) {
  uint8_t bit = static_cast<uint8_t>(0x80u >> (index & 7));
  if (on)
    bits[index >> 3] |= bit;
  else
    bits[index >> 3] &= static_cast<uint8_t>(~bit);
}

}  // namespace motion
