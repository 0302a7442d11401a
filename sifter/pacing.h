#pragma once
// CPacer: the playing speed of the export player. Each frame waits for the
// gap to the frame before it (speeds 1 to 5, plus 120, 90, 60, 30 or 0 ms)
// or a fixed time (speeds 6 to 10: 100, 50, 30, 10, 1 ms); speed -1 plays as
// fast as the frames decode. The wait sleeps until its deadline.

#include <functional>

#include "platform/recstore/records.h"

namespace sifter {

// Milliseconds between two frame times: 0 when either year is 0, 1,000 for
// different days, else the difference of the times of day capped at 1,000.
int FrameGap(const recstore::SYSTEMTIME& a, const recstore::SYSTEMTIME& b);

class CPacer {
 public:
  // Waits the given milliseconds (0 or less: at once).
  using Wait = std::function<void(int milliseconds)>;

  CPacer();  // sleeps to each deadline
  explicit CPacer(Wait wait) : wait_(std::move(wait)) {}

  // Forgets the frame before: the next frame's gap is 0.
  void ResetPacing() { reference_ = {}; }
  void PaceFrame(int speed, const recstore::SYSTEMTIME& frameTime);

 private:
  Wait wait_;
  recstore::SYSTEMTIME reference_{};
};

}  // namespace sifter
