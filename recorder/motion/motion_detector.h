#pragma once
// CMotionDetector: per frame, whether there is motion inside a camera's zones
// and whether the camera was moved or covered.
//  - Board mode: the board's motion bitmap (one bit per 16 x 16 cell) against
//    the zone bitmap of a CMotionGrid.
//  - Raw mode: the mean brightness of every 4 x 4 cell of a picture against
//    the previous picture.
// The settings (MD_* and CheckCheat of the camera record) are read at every
// use. Only the capture thread of the camera's channel calls it.

#include <cstdint>
#include <memory>
#include <vector>

#include "common/config/camera_config.h"
#include "recorder/motion/motion_grid.h"

namespace motion {

// Picture formats of raw mode.
inline constexpr int kPictureYuv422 = 1;  // two bytes a pixel, brightness second, top row first
inline constexpr int kPictureRgb24 = 0;   // any other value: 24-bit RGB, bottom row first

// Bits of the flags and of the results.
inline constexpr int kMotionWanted = 1;
inline constexpr int kCameraMoveWanted = 2;

class CMotionDetector {
 public:
  static constexpr int kBoardCell = 16;
  static constexpr int kRawCell = 4;
  static constexpr int kSampleCount = 5;

  explicit CMotionDetector(const dvr::config::tagCAMERA_CONFIG* settings);

  // Rebuilds cells, zone mask and grid when one of the four values changed;
  // nothing without settings or while either MD_Base dimension is 0.
  void Configure(int boardMode, int format, int width, int height);
  void BuildZoneMask(int wholePicture, int zoneCount, const dvr::config::tagRECT* zones);

  // Bit 0 motion, bit 1 camera moved; 0 when nothing applies. The board's
  // bitmap may be rewritten with its masked form (see CMotionGrid).
  int DetectBoardData(int flags, uint8_t* data, int length);
  // `threshold` is CheckCheat's brightness threshold for the camera-move
  // check; `length` the picture's byte count, which must cover the picture.
  int DetectPicture(int flags, int threshold, const uint8_t* picture, size_t length);

  int GetInterval() const { return settings_ ? settings_->mdCheckInterval : 0; }

  bool IsConfigured() const { return configured_; }
  int GetColumns() const { return columns_; }
  int GetRows() const { return rows_; }
  int GetMaskSize() const { return maskSize_; }
  // Whether a cell is in the zone mask.
  bool IsZoneCell(int column, int row) const;
  const CMotionGrid* GetGrid() const { return grid_.get(); }
  // Raw mode: the mean brightness of each cell of the last picture, row by row.
  const std::vector<uint8_t>& LastCellMeans() const { return previous_; }

 private:
  void ComputeCellMeans(const uint8_t* picture);
  bool SamplesUsable() const { return columns_ >= 3 && rows_ >= 3; }
  // A small change of a cell whose neighbour in the row changed a lot is
  // taken as the neighbour's edge, not as motion of its own.
  bool IsNeighbourEdge(int index, int diff) const;
  int Diff(int index) const;

  int samples_[kSampleCount] = {};
  const dvr::config::tagCAMERA_CONFIG* settings_;
  std::vector<uint8_t> previous_, current_;
  std::vector<uint16_t> columnSums_;  // a row of cells: brightness per pixel column
  bool primed_ = false;
  std::vector<uint8_t> mask_;
  int width_ = 0, height_ = 0;
  int columns_ = 0, rows_ = 0;
  int maskSize_ = 0;
  int format_ = -1;
  int boardMode_ = -1;
  int cell_ = kRawCell;
  bool configured_ = false;
  std::unique_ptr<CMotionGrid> grid_;
};

}  // namespace motion
