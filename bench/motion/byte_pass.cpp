/*
 * Folds a buffer into one total that depends on every byte.
 */
#include "bench/motion/byte_pass.h"

namespace bench {

uint32_t SumBytes(const uint8_t* bytes, size_t count) {
  // Wraps modulo 2^32; a zero count gives 0.
  uint32_t sum = 0;
  for (size_t i = 0; i < count; ++i) sum += bytes[i];
  return sum;
}

}  // namespace bench
