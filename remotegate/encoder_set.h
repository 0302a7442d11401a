#pragma once
// CEncoderSet: one MPEG-4 encoder per channel for the live pictures the
// server encodes again (smaller, at a bandwidth or a quality of the
// client's). An encoder is made at a channel's first picture and again when
// the picture size changes or its owner asks; the set belongs to one sender
// and has no lock.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

namespace rgate {

// What the set needs of an encoder; the live one is CVidpackDll's.
class CLiveEncoder {
 public:
  virtual ~CLiveEncoder() = default;
  // 1 on success.
  virtual int Init(int width, int height, int initValue, int bandwidthKbps) = 0;
  // 1 key frame, 0 other frame, anything else a failure. *outputLength holds
  // the output's capacity on entry and the frame's length after.
  virtual int Encode(const uint8_t* picture, uint8_t* output, int width, int height,
                     int* outputLength, int colourFormat, int keyMode, int quality) = 0;
  virtual void Close() = 0;
};

class CEncoderSet {
 public:
  static constexpr int kChannels = 32;
  static constexpr int kSoftwareMpeg4 = 6;
  // The picture format of a planar 4:2:0 picture (ScaleLivePictureToYuv420's),
  // beside 1 (4:2:2) and 0 (24-bit).
  static constexpr int kFormatYuv420 = 2;
  // Makes an encoder; none when it cannot be had.
  using Factory = std::function<std::unique_ptr<CLiveEncoder>()>;

  CEncoderSet();  // encoders of the MPEG-4 codec
  explicit CEncoderSet(Factory factory) : factory_(std::move(factory)) {}
  ~CEncoderSet() { Release(); }
  CEncoderSet(const CEncoderSet&) = delete;
  CEncoderSet& operator=(const CEncoderSet&) = delete;

  void Initialize();
  void Release();
  bool IsInitialized() const { return initialized_; }

  // Encodes one picture of `channel` (format 1: 4:2:2, kFormatYuv420: planar
  // 4:2:0, else 24-bit) into
  // `output`, whose capacity *outputLength gives; *outputLength receives the
  // frame's length. 1 for a key frame, 0 for another frame, -1 for a failure:
  // a quality outside 0..100, a channel outside 0..31, a kind other than 6,
  // an empty size, an encoder that could not be made or a failed encode. A
  // key frame comes when asked for and as the first frame of a new encoder.
  // A bandwidth above 0 leaves the quality to the encoder.
  int Encode(int kind, int channel, const uint8_t* picture, int width, int height, int format,
             uint8_t* output, int* outputLength, int quality, bool keyRequest, int initValue,
             int bandwidthKbps, bool recreate);

 private:
  struct Slot {
    std::unique_ptr<CLiveEncoder> encoder;
    int width = 0;
    int height = 0;
  };
  Factory factory_;
  bool initialized_ = false;
  std::array<Slot, kChannels> slots_;
};

}  // namespace rgate
