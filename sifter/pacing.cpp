/*
 * Paces playback by sleeping between frames, on the recorded gap or on a fixed time. PaceFrame
 * measures the gap from reference_, the time of the frame before, and then stores the new time
 * there. A cleared reference has year 0, which makes the first gap 0.
 */
#include "sifter/pacing.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace sifter {

namespace {

int64_t MillisecondOfDay(const recstore::SYSTEMTIME& t) {
  return ((t.wHour * 60LL + t.wMinute) * 60 + t.wSecond) * 1000 + t.wMilliseconds;
}

void SleepFor(int milliseconds) {
  if (milliseconds <= 0) return;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  std::this_thread::sleep_until(deadline);
}

// The second wait of a speed, given the gap.
int SpeedWait(int speed, int gap) {
  switch (speed) {
    case 1: return gap + 120;
    case 2: return gap + 90;
    case 3: return gap + 60;
    case 4: return gap + 30;
    case 5: return gap;
    case 6: return 100;
    case 7: return 50;
    case 8: return 30;
    case 9: return 10;
    case 10: return 1;
    default: return 0;
  }
}

}  // namespace

int FrameGap(const recstore::SYSTEMTIME& a, const recstore::SYSTEMTIME& b) {
  if (a.wYear == 0 || b.wYear == 0) return 0;
  if (a.wYear != b.wYear || a.wMonth != b.wMonth || a.wDay != b.wDay) return 1000;
  return static_cast<int>(std::min<int64_t>(std::llabs(MillisecondOfDay(a) - MillisecondOfDay(b)), 1000));
}

CPacer::CPacer() : wait_(SleepFor) {}

void CPacer::PaceFrame(int speed, const recstore::SYSTEMTIME& frameTime) {
  if (speed == -1) return;
  int gap = 0;
  // Speeds up to 5 wait twice: at speed 3 a 40 ms gap waits 40, then 40 + 60. Faster speeds skip
  // the gap and make only the fixed wait.
  if (speed <= 5) {
    gap = FrameGap(reference_, frameTime);
    wait_(gap);
  }
  reference_ = frameTime;
  wait_(SpeedWait(speed, gap));
}

}  // namespace sifter
