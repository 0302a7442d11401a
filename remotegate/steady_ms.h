#pragma once
// Milliseconds of the steady clock: the server's time-outs and deadlines.

#include <chrono>
#include <cstdint>

namespace rgate {

inline uint64_t SteadyMs() {
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
}

}  // namespace rgate
