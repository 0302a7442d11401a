/*
 * Parses the benchmarks' numeric arguments strictly: the text must be one complete number within
 * its range, or the process ends with status 2 after a message.
 */
#include "bench/support/arguments.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace bench {

int CountArgument(const char* program, const char* what, const char* text, int least, int most) {
  char* end = nullptr;
  // strtol reports overflow only through errno and does not reset it on success, so it is cleared
  // first. "12x" stops at the x and fails the *end test.
  errno = 0;
  const long value = std::strtol(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || value < least || value > most) {
    std::fprintf(stderr, "%s: %s takes a whole number from %d to %d, not %s\n", program, what,
                 least, most, text);
    std::exit(2);
  }
  return static_cast<int>(value);
}

double SecondsArgument(const char* program, const char* what, const char* text, double most) {
  char* end = nullptr;
  errno = 0;
  const double value = std::strtod(text, &end);
  // The range test is negated as a whole so that NaN, which fails both comparisons, is refused
  // too.
  if (errno != 0 || end == text || *end != '\0' || !(value > 0 && value <= most)) {
    std::fprintf(stderr, "%s: %s takes a number of seconds above 0 up to %g, not %s\n", program,
                 what, most, text);
    std::exit(2);
  }
  return value;
}

}  // namespace bench
