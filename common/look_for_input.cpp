/*
 * Polls with a zero timeout and yields between polls until a steady-clock deadline; the test comes
 * last, so even us = 0 looks once.
 */
#include "common/look_for_input.h"

#include <poll.h>
#include <sched.h>

#include <chrono>

namespace dvr {

bool LookForInput(int fd, int us) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point until = Clock::now() + std::chrono::microseconds(us);
  do {
    pollfd look{fd, POLLIN, 0};
    if (::poll(&look, 1, 0) != 0) return true;  // readable, closed, or the look failed
    ::sched_yield();
  } while (Clock::now() < until);
  return false;
}

}  // namespace dvr
