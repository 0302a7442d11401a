#pragma once
// Picture layouts the suite passes around and conversion between them.
//
//   Bgr24BottomUp  3 bytes a pixel (B, G, R), bottom row first: the layout of
//                  a Windows DIB, "pixel format 0" of the capture path.
//   Bgr24TopDown   the same pixels, top row first.
//   Uyvy           packed 4:2:2, 2 bytes a pixel (U0 Y0 V0 Y1 for two
//                  pixels), top row first: "pixel format 1", the brightness
//                  in the second byte of every pixel.
//   Yuv420p        planar 4:2:0 (Y plane, then U and V at half size).
// Pictures are packed: no gap between rows.

#include <cstddef>
#include <cstdint>

struct SwsContext;

namespace codecs {

enum class PixelLayout { Bgr24BottomUp, Bgr24TopDown, Uyvy, Yuv420p };

// Bytes of a packed picture; 0 for a non-positive size.
size_t PictureBytes(PixelLayout layout, int width, int height);

// Plane pointers and row strides of a picture as libswscale takes them; a
// bottom-up picture starts at its last row with a negative stride.
struct PictureView {
  int format = -1;  // AVPixelFormat
  int width = 0;
  int height = 0;
  uint8_t* data[4] = {};
  int linesize[4] = {};
};

PictureView ViewOf(PixelLayout layout, int width, int height, const uint8_t* picture);

// A picture of 4 bytes a pixel (B, G, R, unused), top row first, whose rows
// lie `stride` bytes apart: a screen picture such as Qt's RGB32 image on a
// little-endian machine.
PictureView ScreenRowsOf(int width, int height, uint8_t* rows, int stride);

// How a converter scales: smooth (bilinear) or fast (the cheaper bilinear
// filter, for pictures drawn at display rate).
enum class Scaling { kSmooth, kFast };

// Converts and scales pictures, keeping the scaler between calls with the
// same sizes and formats. One object per thread.
class PictureConverter {
 public:
  explicit PictureConverter(Scaling scaling = Scaling::kSmooth) : scaling_(scaling) {}
  ~PictureConverter();
  PictureConverter(const PictureConverter&) = delete;
  PictureConverter& operator=(const PictureConverter&) = delete;

  // Gives false when the sizes or formats cannot be converted.
  bool Convert(const PictureView& source, const PictureView& destination);

 private:
  struct Shape {
    int sourceWidth = 0, sourceHeight = 0, sourceFormat = -1;
    int width = 0, height = 0, format = -1;
    bool operator==(const Shape&) const = default;
  };

  Scaling scaling_;
  Shape shape_;
  SwsContext* context_ = nullptr;
};

}  // namespace codecs
