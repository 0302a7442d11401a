#include "platform/sharedfeed/picture_demand.h"

#include <time.h>

#include <chrono>
#include <thread>

#include "platform/sharedfeed/seq_slot.h"

namespace sharedfeed {

int64_t MonotonicMs() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

bool PictureWanted(PictureDemand& demand, int64_t nowMs) {
  // Marked once: while no reader asks, the slot stays behind.
  if (Atomic(demand.behind).load(std::memory_order_relaxed) == 0)
    Atomic(demand.behind).store(1, std::memory_order_seq_cst);
  return nowMs < Atomic(demand.wantedUntilMs).load(std::memory_order_seq_cst);
}

void PictureCaughtUp(PictureDemand& demand) {
  if (Atomic(demand.behind).load(std::memory_order_relaxed) != 0)
    Atomic(demand.behind).store(0, std::memory_order_release);
}

void AskForPictures(PictureDemand& demand, int64_t nowMs) {
  // Asked again only when half the time has passed: the writer reads the
  // line with every picture.
  if (Atomic(demand.wantedUntilMs).load(std::memory_order_seq_cst) < nowMs + kPictureDemandMs / 2)
    Atomic(demand.wantedUntilMs).store(nowMs + kPictureDemandMs, std::memory_order_seq_cst);
  const int64_t deadline = nowMs + kCatchUpWaitMs;
  while (Atomic(demand.behind).load(std::memory_order_seq_cst) != 0 && MonotonicMs() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // No picture came: the camera's pictures have stopped, and the slot's is
  // the last there will be for now. Later reads take it without waiting; a
  // picture the writer leaves out from now on marks the slot behind again.
  PictureCaughtUp(demand);
}

}  // namespace sharedfeed
