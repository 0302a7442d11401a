#pragma once
// Timing helpers shared by the benchmarks: the cost of one call as the best
// of several runs, and the median and spread of several turns of a figure.

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

inline double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The CPU time the whole process (every thread) has used so far, in seconds.
inline double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The CPU time the calling thread has used so far, in seconds: beside
// CpuSeconds, what the other threads of the process (a server run in the
// same process) cost.
inline double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Nanoseconds per call of step(i) over `rounds` calls, the best of `runs` runs.
template <typename Step>
double NanosPerCall(int rounds, int runs, Step step) {
  double best = 1e30;
  for (int run = 0; run < runs; ++run) {
    const auto start = Clock::now();
    for (int i = 0; i < rounds; ++i) step(i);
    best = std::min(best, Seconds(Clock::now() - start) * 1e9 / rounds);
  }
  return best;
}

// The median, lowest and highest of several turns of one figure.
struct Spread {
  double median = 0, low = 0, high = 0;
};

inline Spread SpreadOf(std::vector<double> values) {
  if (values.empty()) return {};
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
  return {median, values.front(), values.back()};
}

// "median 1.23 (1.10 to 1.40)".
inline void PrintSpread(const char* label, const Spread& s) {
  std::printf("%s median %.2f (%.2f to %.2f)", label, s.median, s.low, s.high);
}

}  // namespace bench
