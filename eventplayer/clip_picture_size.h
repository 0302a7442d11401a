#pragma once
// The clip window's picture-size table: the size its decoders are set up
// for, by a frame header's picture-size code and codec. It is not the
// playback program's: codes 11 and 20 to 22 and 25 give 320 x 240, 23 and
// 24 keep their 368-pixel width, and codec 6 decodes code 13 at 720 x 288.

namespace eventplayer {

// Codecs 5 and 6 read the MPEG-4 column, codec 8 (and any other) the
// post-filtered one; the two differ only for codes 8, 9, 12 and 13, where
// codec 5 streams are 704 wide.
void ClipPictureSize(int code, int codec, int* width, int* height);

}  // namespace eventplayer
