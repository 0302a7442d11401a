#pragma once
// The picture size of a frame header's picture-size code (byte 22).

namespace replay {

// Writes the width and height of a picture-size code; unknown codes give
// 320 x 240. With flag 1 a few codes give a narrower picture for the codecs
// whose streams are 704 pixels wide at that code (the status field and the
// MPEG-4 decoders ask so); flag 0 gives the nominal size.
void GetImageSize(int code, int* width, int* height, int flag, int codec);

}  // namespace replay
