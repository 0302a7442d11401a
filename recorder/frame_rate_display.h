#pragma once
// CFrameRateDisplay: the diagnostic saved-frame rates of FrameCount bit 0.
// The capture threads count each record the board hands over (pictures into
// the second's total and their camera's count, audio and motion records per
// camera from 0 to 999 and round again); once a second the counts become the
// last second's. The main window draws the lines at their places.
//
// Counting on any thread without a lock; the figures are diagnostic.

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace recorder {

class CFrameRateDisplay {
 public:
  static constexpr int kCameras = 32;
  static constexpr int kTotalLeft = 400;
  static constexpr int kTotalTop = 764;  // below the camera rows
  // Eight camera columns of 120 pixels from the window's left edge, so that
  // all of them fit the 1024-pixel window.
  static constexpr int kCameraWidth = 120;

  struct Line {
    int x = 0, y = 0;
    std::string text;
  };

  // A picture (video) or an audio or motion record of the camera at `tick`.
  void Count(int camera, bool video, uint32_t tick);
  // "SAVE = %d f/sec" with the last second's total, and " [%d]=%03d,%03d"
  // (camera, pictures of the second, its audio and motion records) for every
  // camera that had a record: cameras 0..7 on y 750, the others on y 730.
  std::vector<Line> Lines() const;

 private:
  void Roll(uint32_t tick);

  std::atomic<uint32_t> secondStart_{0};
  std::atomic<int> total_{0}, lastTotal_{0};
  std::array<std::atomic<int>, kCameras> pictures_{};
  std::array<std::atomic<int>, kCameras> lastPictures_{};
  std::array<std::atomic<int>, kCameras> others_{};
  std::array<std::atomic<bool>, kCameras> seen_{};
};

}  // namespace recorder
