#pragma once
// The smaller live pictures for slow lines: the output size of a size mode,
// and down-scalers that keep every second or fourth row and pixel of a raw
// picture without filtering.

namespace rgate {

// The output size of `sizeMode` for a W x H picture; 0 x 0 means the picture
// is sent at its own size.
void GetScaledSize(int sizeMode, int W, int H, int* w, int* h);

// Down-scales the packed picture (format 1: two bytes a pixel, 4:2:2 as
// U Y V Y; else three bytes a pixel) of W x H into `destination`, which holds
// w x h pixels. Each axis shrinks by 1, 2 or 4 exactly; false, with nothing
// written, for the ratios and sizes no down-scaler takes. At most h rows are
// written.
bool ScaleLivePicture(int format, const unsigned char* source, int W, int H,
                      unsigned char* destination, int w, int h);

// The first `rows` rows (an even count, at most h) of what ScaleLivePicture
// makes of a 4:2:2 picture, in one pass as a planar 4:2:0 picture of w x
// `rows` (Y, then U and V at half size; each colour value the mean of two
// rows' values, halves rounded up): an encoder's own input, with no 4:2:2
// picture between. False, with nothing written, where ScaleLivePicture
// refuses, for an odd w and when the source has fewer rows.
bool ScaleLivePictureToYuv420(const unsigned char* source, int W, int H, int w, int h, int rows,
                              unsigned char* destination);

}  // namespace rgate
