#pragma once
// libyuv (and the codec layer, which asks libyuv) sees no AVX-512 while one
// of these lives, so that a test runs the AVX2 paths on any processor.

#include <libyuv/cpu_id.h>

namespace codecs_test {

struct WithoutAvx512 {
  WithoutAvx512() { libyuv::MaskCpuFlags(~libyuv::kCpuHasAVX512BW); }
  ~WithoutAvx512() { libyuv::MaskCpuFlags(-1); }
  WithoutAvx512(const WithoutAvx512&) = delete;
  WithoutAvx512& operator=(const WithoutAvx512&) = delete;
};

}  // namespace codecs_test
