#include "recorder/motion/motion_detector.h"

#include <algorithm>
#include <cstdlib>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace motion {

using dvr::config::tagRECT;

namespace {
constexpr int kEdgeDiff = 8;  // a change this large marks a neighbour's edge

// Brightness per pixel column summed over the `lines` rows from `line` (a
// band of cells), two-byte pixels: the luma byte of each. Sixteen columns a
// step are summed in registers (the luma is the high byte of each pixel's
// 16-bit word) and written once.
void SumLuma(const uint8_t* line, size_t stride, int lines, uint16_t* columns, int pixels) {
  int x = 0;
#if defined(__x86_64__)
  for (; x + 16 <= pixels; x += 16) {
    __m128i low = _mm_setzero_si128(), high = _mm_setzero_si128();
    for (int y = 0; y < lines; ++y) {
      const uint8_t* at = line + y * stride + 2 * static_cast<size_t>(x);
      low = _mm_add_epi16(
          low, _mm_srli_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)), 8));
      high = _mm_add_epi16(
          high, _mm_srli_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16)), 8));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(columns + x), low);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(columns + x + 8), high);
  }
#endif
  for (; x < pixels; ++x) {
    uint16_t sum = 0;
    for (int y = 0; y < lines; ++y)
      sum = uint16_t(sum + line[y * stride + 2 * static_cast<size_t>(x) + 1]);
    columns[x] = sum;
  }
}

// Brightness added per pixel column over the rows of a cell, 24-bit pixels:
// a third of the three bytes (rounded down, pixel by pixel). A flat loop
// over a row, which the compiler turns into vector code; the three-byte
// loads need the byte shuffles of SSSE3 for it: a copy for processors that
// have them, chosen at load time.
__attribute__((target_clones("ssse3", "default")))
void AddRgbBrightness(const uint8_t* line, uint16_t* columns, int pixels) {
  for (int x = 0; x < pixels; ++x)
    columns[x] = uint16_t(columns[x] + (line[3 * x] + line[3 * x + 1] + line[3 * x + 2]) / 3u);
}

}  // namespace

CMotionDetector::CMotionDetector(const dvr::config::tagCAMERA_CONFIG* settings)
    : settings_(settings) {}

void CMotionDetector::Configure(int boardMode, int format, int width, int height) {
  if (!settings_ || settings_->mdBaseWidth <= 0 || settings_->mdBaseHeight <= 0) return;
  if (boardMode == boardMode_ && format == format_ && width == width_ && height == height_)
    return;
  boardMode_ = boardMode;
  format_ = format;
  width_ = width;
  height_ = height;
  cell_ = boardMode == 1 ? kBoardCell : kRawCell;
  columns_ = width > 0 ? width / cell_ : 0;
  rows_ = height > 0 ? height / cell_ : 0;
  grid_.reset();
  previous_.clear();
  current_.clear();
  primed_ = false;
  configured_ = false;
  int cells = columns_ * rows_;
  if (cells <= 0) return;
  maskSize_ = boardMode == 1 ? cells / 8 + 1 : cells;
  mask_.assign(maskSize_ + 50, 0);
  if (boardMode == 1) {
    grid_ = std::make_unique<CMotionGrid>();
    if (!grid_->Setup(width, height, columns_, rows_)) {
      grid_.reset();
      return;
    }
  }
  configured_ = true;
  BuildZoneMask(settings_->mdCompare, settings_->mdCount, settings_->mdZones);
}

void CMotionDetector::BuildZoneMask(int wholePicture, int zoneCount, const tagRECT* zones) {
  if (!configured_) return;
  bool board = boardMode_ == 1;
  auto setCell = [&](int index) {
    if (board)
      SetBitAt(mask_.data(), index, true);
    else
      mask_[index] = 1;
  };
  std::fill(mask_.begin(), mask_.end(), 0);
  if (wholePicture) {
    for (int i = 0; i < columns_ * rows_; ++i) setCell(i);
  } else if (zones && settings_->mdBaseWidth > 0 && settings_->mdBaseHeight > 0) {
    float sx = static_cast<float>(width_) / static_cast<float>(settings_->mdBaseWidth);
    float sy = static_cast<float>(height_) / static_cast<float>(settings_->mdBaseHeight);
    float cell = static_cast<float>(cell_);
    zoneCount = std::clamp(zoneCount, 0, dvr::config::kMaxMotionZones);
    for (int z = 0; z < zoneCount; ++z) {
      const tagRECT& r = zones[z];
      int c0 = static_cast<int>(r.left * sx / cell + 0.7f);
      int c1 = static_cast<int>(r.right * sx / cell + 1.0f);
      int r0, r1;
      if (board) {
        r0 = static_cast<int>(r.top * sy / cell + 0.7f);
        r1 = static_cast<int>(r.bottom * sy / cell + 0.7f);
      } else if (format_ == kPictureYuv422) {
        r0 = static_cast<int>(r.top * sy / cell + 0.5f);
        r1 = static_cast<int>(r.bottom * sy / cell + 0.5f);
      } else {
        r0 = static_cast<int>((height_ - r.bottom * sy) / cell + 0.5f);
        r1 = static_cast<int>((height_ - r.top * sy) / cell + 0.5f);
      }
      // Columns and rows are clipped each on its own, so a zone reaching the
      // right edge never spills into the next row.
      c0 = std::max(c0, 0);
      r0 = std::max(r0, 0);
      c1 = std::min(c1, columns_);
      r1 = std::min(r1, rows_);
      for (int row = r0; row < r1; ++row) {
        for (int col = c0; col < c1; ++col) setCell(row * columns_ + col);
      }
    }
  }
  samples_[0] = columns_ + 1;
  samples_[1] = 2 * columns_ - 1;
  samples_[2] = (rows_ - 2) * columns_ + 1;
  samples_[3] = samples_[2] + columns_ - 2;
  samples_[4] = (samples_[3] + samples_[0]) / 2;
  if (board) grid_->SetZone(1, wholePicture, mask_.data(), maskSize_, settings_->mdBaseWidth,
                            settings_->mdBaseHeight);
}

bool CMotionDetector::IsZoneCell(int column, int row) const {
  if (!configured_ || column < 0 || row < 0 || column >= columns_ || row >= rows_) return false;
  int index = row * columns_ + column;
  return boardMode_ == 1 ? BitAt(mask_.data(), index) : mask_[index] != 0;
}

int CMotionDetector::DetectBoardData(int flags, uint8_t* data, int length) {
  if (!settings_ || !flags || !configured_ || boardMode_ != 1 || !data || length <= 0) return 0;
  int result = 0;
  if ((flags & kMotionWanted) && grid_->CheckMotion(data, length, settings_->mdPercent))
    result |= 1;
  if ((flags & kCameraMoveWanted) && SamplesUsable()) {
    int hits = 0;
    for (int s : samples_) {
      if (s / 8 < length && BitAt(data, s)) ++hits;
    }
    if (hits >= 4) result |= 2;
  }
  return result;
}

void CMotionDetector::ComputeCellMeans(const uint8_t* picture) {
  current_.resize(static_cast<size_t>(columns_) * rows_);
  const bool twoByte = format_ == kPictureYuv422;
  const size_t stride = static_cast<size_t>(width_) * (twoByte ? 2 : 3);
  const int pixels = columns_ * cell_;  // the pixels of a row inside whole cells
  // Only pictures are measured here (never the board's data): their cells
  // are kRawCell square, a constant area that divides with a shift.
  constexpr uint32_t kArea = kRawCell * kRawCell;
  columnSums_.resize(static_cast<size_t>(pixels));
  for (int row = 0; row < rows_; ++row) {
    const uint8_t* band = picture + static_cast<size_t>(row * cell_) * stride;
    if (twoByte) {
      SumLuma(band, stride, cell_, columnSums_.data(), pixels);
    } else {
      std::fill(columnSums_.begin(), columnSums_.end(), 0);
      for (int y = 0; y < cell_; ++y)
        AddRgbBrightness(band + static_cast<size_t>(y) * stride, columnSums_.data(), pixels);
    }
    uint8_t* means = current_.data() + static_cast<size_t>(row) * columns_;
    const uint16_t* sums = columnSums_.data();
    for (int col = 0; col < columns_; ++col, sums += cell_) {
      uint32_t sum = 0;
      for (int x = 0; x < cell_; ++x) sum += sums[x];
      means[col] = static_cast<uint8_t>(sum / kArea);
    }
  }
}

int CMotionDetector::Diff(int index) const {
  return std::abs(static_cast<int>(previous_[index]) - static_cast<int>(current_[index]));
}

bool CMotionDetector::IsNeighbourEdge(int index, int diff) const {
  if (diff >= kEdgeDiff) return false;
  int column = index % columns_;
  bool left = column > 0 && Diff(index - 1) >= kEdgeDiff;
  bool right = column + 1 < columns_ && Diff(index + 1) >= kEdgeDiff;
  return left || right;
}

int CMotionDetector::DetectPicture(int flags, int threshold, const uint8_t* picture,
                                   size_t length) {
  if (!settings_ || !flags || !configured_ || boardMode_ == 1 || !picture) return 0;
  const size_t needed =
      static_cast<size_t>(width_) * height_ * (format_ == kPictureYuv422 ? 2 : 3);
  if (length < needed) return 0;
  ComputeCellMeans(picture);
  if (!primed_) {
    previous_.swap(current_);
    primed_ = true;
    return 0;
  }
  int result = 0;
  const int cells = columns_ * rows_;
  if (flags & kMotionWanted) {
    int count = 0;
    const int enough = 2 * settings_->mdPercent;
    const int value = settings_->mdValue;
    for (int i = 0; i < cells; ++i) {
      if (!mask_[i]) continue;
      // A cell that changed too little does not count, edge or not.
      const int d = Diff(i);
      if (d <= value || IsNeighbourEdge(i, d)) continue;
      if (++count > enough) {
        result |= 1;
        break;
      }
    }
  }
  if ((flags & kCameraMoveWanted) && SamplesUsable()) {
    int hits = 0;
    for (int s : samples_) {
      int d = Diff(s);
      if (d > threshold && !IsNeighbourEdge(s, d)) ++hits;
    }
    if (hits == kSampleCount) result |= 2;
  }
  previous_.swap(current_);
  return result;
}

}  // namespace motion
