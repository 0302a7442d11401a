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

}  // namespace rgate
