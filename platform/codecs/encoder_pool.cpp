/*
 * Keeps a lazily opened encoder in each camera's slot. Encode checks its arguments, reopens the
 * slot's encoder when the picture size differs from the stored one, and turns the encoder's result
 * into a length and a key or inter code. Close shuts open encoders and empties the slots.
 */
#include "platform/codecs/encoder_pool.h"

CEncoderPool::~CEncoderPool() { Close(); }

int CEncoderPool::Init() {
  ready_ = true;
  return 1;
}

void CEncoderPool::Close() {
  for (Slot& slot : slots_) {
    if (slot.encoder) slot.encoder->MPEG4EncodeClose();
    slot = Slot{};
  }
  ready_ = false;
}

int CEncoderPool::Encode(int codecKind, int camera, const uint8_t* picture, int width, int height,
                         int pixelFormat, uint8_t* output, int* outputLength, int quality,
                         int keyRequest, int value) {
  if (!outputLength) return -1;
  // The argument carries the capacity in and the length out, so it is saved before zeroing; later
  // failure returns then report 0.
  const int capacity = *outputLength;
  *outputLength = 0;
  if (quality < 0 || quality > 100 || codecKind != kSoftwareMpeg4 || camera < 0 ||
      camera >= kCameras || width < 1 || height < 1 || !picture || !output)
    return -1;
  Slot& slot = slots_[camera];
  if (slot.encoder && (slot.width != width || slot.height != height)) {
    slot.encoder->MPEG4EncodeClose();
    slot.encoder.reset();
  }
  if (!slot.encoder) {
    auto encoder = std::make_unique<CVidpackDll>();
    if (!encoder->MPEG4EncodeInit(width, height, value, 0, 0, 0)) return -1;
    // Stored only after the encoder has opened, so a failed open leaves the slot empty and the
    // next picture tries again.
    slot.encoder = std::move(encoder);
    slot.width = width;
    slot.height = height;
    // A new encoder has no earlier frame to predict from.
    keyRequest = 1;
  }
  int length = capacity;
  const int colour = pixelFormat != 0 ? CVidpackDll::kColourUyvy : CVidpackDll::kColourBgr24;
  const int r = slot.encoder->MPEG4Encode(picture, output, width, height, &length, colour,
                                          keyRequest, quality);
  if (r != 0 && r != 1) return -1;
  *outputLength = length;
  return r;
}
