#pragma once
// CEncoderPool: one software MPEG-4 encoder per camera for pictures that
// arrive raw (network cameras), created at the first picture and again when
// the picture size changes. Each camera's encoder is used by that camera's
// capture thread only; the pool has no lock.

#include <array>
#include <cstdint>
#include <memory>

#include "platform/codecs/vidpack.h"

class CEncoderPool {
 public:
  static constexpr int kCameras = 32;
  static constexpr int kSoftwareMpeg4 = 6;

  CEncoderPool() = default;
  ~CEncoderPool();
  CEncoderPool(const CEncoderPool&) = delete;
  CEncoderPool& operator=(const CEncoderPool&) = delete;

  int Init();
  void Close();
  bool IsReady() const { return ready_; }

  // Encodes one picture of a camera (pixel format 0: 24-bit BGR bottom-up,
  // else 4:2:2 U Y V Y). *outputLength is the capacity of output when above
  // 0 on entry and receives the frame's length. keyRequest 1 forces a key
  // frame. Gives 1 for a key frame, 0 for an inter frame, -1 on failure:
  // wrong codec kind, camera, size or quality (outside 0..100), or a failed
  // encode; a failure leaves *outputLength 0.
  int Encode(int codecKind, int camera, const uint8_t* picture, int width, int height,
             int pixelFormat, uint8_t* output, int* outputLength, int quality, int keyRequest,
             int value);

 private:
  struct Slot {
    std::unique_ptr<CVidpackDll> encoder;
    int width = 0;
    int height = 0;
  };
  bool ready_ = false;
  std::array<Slot, kCameras> slots_;
};
