/*
 * Turns raw pictures into MPEG-4 frames through a fixed table of slots, each pairing a channel's
 * encoder with the picture size it was initialised for. Encode checks its arguments, drops an
 * encoder that no longer fits, has the factory make one where the slot is empty, and then encodes.
 * Release closes the encoders and empties the table, and the next valid Encode sets it up again by
 * itself.
 */
#include "remotegate/encoder_set.h"

#include "platform/codecs/vidpack.h"

namespace rgate {
namespace {

class VidpackEncoder final : public CLiveEncoder {
 public:
  int Init(int width, int height, int initValue, int bandwidthKbps) override {
    return codec_.MPEG4EncodeInit(width, height, initValue, bandwidthKbps, 0, 0);
  }
  int Encode(const uint8_t* picture, uint8_t* output, int width, int height, int* outputLength,
             int colourFormat, int keyMode, int quality) override {
    return codec_.MPEG4Encode(picture, output, width, height, outputLength, colourFormat,
                              keyMode, quality);
  }
  void Close() override { codec_.MPEG4EncodeClose(); }

 private:
  CVidpackDll codec_;
};

}  // namespace

CEncoderSet::CEncoderSet()
    : factory_([]() -> std::unique_ptr<CLiveEncoder> { return std::make_unique<VidpackEncoder>(); }) {}

void CEncoderSet::Initialize() {
  if (initialized_) return;
  for (Slot& slot : slots_) slot = Slot{};
  initialized_ = true;
}

void CEncoderSet::Release() {
  if (!initialized_) return;
  for (Slot& slot : slots_) {
    if (slot.encoder) slot.encoder->Close();
    slot = Slot{};
  }
  initialized_ = false;
}

int CEncoderSet::Encode(int kind, int channel, const uint8_t* picture, int width, int height,
                        int format, uint8_t* output, int* outputLength, int quality,
                        bool keyRequest, int initValue, int bandwidthKbps, bool recreate) {
  if (!outputLength) return -1;
  // The capacity is read before the zero is stored, so a caller that gets -1 also finds a length
  // of 0.
  const int capacity = *outputLength;
  *outputLength = 0;
  if (quality < 0 || quality > 100 || channel < 0 || channel >= kChannels) return -1;
  if (kind != kSoftwareMpeg4 || width < 1 || height < 1 || !picture || !output) return -1;
  Initialize();
  Slot& slot = slots_[channel];
  if (slot.encoder && (slot.width != width || slot.height != height || recreate)) {
    slot.encoder->Close();
    slot.encoder.reset();
  }
  bool created = false;
  if (!slot.encoder) {
    std::unique_ptr<CLiveEncoder> encoder = factory_();
    // The encoder moves into the slot after Init has returned 1. A failed one is destroyed here,
    // the slot stays empty, and the channel's next picture tries again.
    if (!encoder || encoder->Init(width, height, initValue, bandwidthKbps) != 1) return -1;
    slot.encoder = std::move(encoder);
    slot.width = width;
    slot.height = height;
    created = true;
  }
  int length = capacity;
  const int colour = format == 1               ? CVidpackDll::kColourUyvy
                     : format == kFormatYuv420 ? CVidpackDll::kColourYuv420
                                               : CVidpackDll::kColourBgr24;
  // Key mode is 1 for a requested key frame or a new encoder, otherwise -1. With a bandwidth of
  // 210 and a quality of 70 the codec is given quality 0.
  const int result = slot.encoder->Encode(picture, output, width, height, &length, colour,
                                          keyRequest || created ? 1 : -1,
                                          bandwidthKbps > 0 ? 0 : quality);
  if (result != 0 && result != 1) return -1;
  *outputLength = length;
  return result;
}

}  // namespace rgate
