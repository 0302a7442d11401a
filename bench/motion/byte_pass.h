#pragma once
// The reference of the motion benchmark: one pass that reads every byte of a
// picture, compiled so that the compiler vectorises it (byte_pass.cpp is
// built with -O3; `-fopt-info-vec` reports its loop as vectorised).

#include <cstddef>
#include <cstdint>

namespace bench {

uint32_t SumBytes(const uint8_t* bytes, size_t count);

}  // namespace bench
