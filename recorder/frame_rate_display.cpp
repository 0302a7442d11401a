/*
 * Counts records per camera and turns the counts into last-second figures. Count rolls the second
 * over before it adds, so the record that opens a new second belongs to it. Lines reads without
 * rolling, so the figures stand still while no record arrives.
 */
#include "recorder/frame_rate_display.h"

#include <cstdio>

namespace recorder {

void CFrameRateDisplay::Roll(uint32_t tick) {
  const uint32_t start = secondStart_.load(std::memory_order_relaxed);
  // Unsigned subtraction stays right when the tick wraps: from 0xFFFFFF00 to 0x00000300 it gives
  // 1024, which rolls over.
  if (tick - start <= 1000) return;
  uint32_t expected = start;
  // One thread rolls the second over; the others go on counting.
  if (!secondStart_.compare_exchange_strong(expected, tick, std::memory_order_relaxed)) return;
  lastTotal_.store(total_.exchange(0, std::memory_order_relaxed), std::memory_order_relaxed);
  for (int c = 0; c < kCameras; ++c)
    lastPictures_[c].store(pictures_[c].exchange(0, std::memory_order_relaxed),
                           std::memory_order_relaxed);
}

void CFrameRateDisplay::Count(int camera, bool video, uint32_t tick) {
  if (camera < 0 || camera >= kCameras) return;
  Roll(tick);
  seen_[camera].store(true, std::memory_order_relaxed);
  if (video) {
    total_.fetch_add(1, std::memory_order_relaxed);
    pictures_[camera].fetch_add(1, std::memory_order_relaxed);
  } else {
    // Unlike the picture counts this one is not reset each second; after 999 it returns to 0,
    // which keeps it within three digits.
    const int next = others_[camera].load(std::memory_order_relaxed) + 1;
    others_[camera].store(next > 999 ? 0 : next, std::memory_order_relaxed);
  }
}

std::vector<CFrameRateDisplay::Line> CFrameRateDisplay::Lines() const {
  std::vector<Line> lines;
  char text[64];
  std::snprintf(text, sizeof text, "SAVE = %d f/sec", lastTotal_.load(std::memory_order_relaxed));
  lines.push_back({kTotalLeft, kTotalTop, text});
  for (int c = 0; c < kCameras; ++c) {
    if (!seen_[c].load(std::memory_order_relaxed)) continue;
    std::snprintf(text, sizeof text, " [%d]=%03d,%03d", c,
                  lastPictures_[c].load(std::memory_order_relaxed),
                  others_[c].load(std::memory_order_relaxed));
    // Camera 9 takes column 1, so x is 120 on the row at y 730.
    const int column = c < 8 ? c : c - 8;
    lines.push_back({kCameraWidth * column, c < 8 ? 750 : 730, text});
  }
  return lines;
}

}  // namespace recorder
