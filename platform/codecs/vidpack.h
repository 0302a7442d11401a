#pragma once
// CVidpackDll: the MPEG-4 encoder and decoder object the recorder, the server
// and the players call, on libavcodec. One object is used by one thread.
//
// Pictures handed in and out:
//   colour format 0  24-bit BGR, bottom row first
//   colour format 3  packed 4:2:2 (U Y V Y), top row first
//   kColourYuv420    planar 4:2:0 (Y, then U and V at half size), top row
//                    first: encoded as it is, with no conversion
// Decoded pictures are 24-bit BGR, bottom row first in decode mode 1 or with
// the flip flag (board streams, codec 5 and 7), top row first otherwise
// (software-encoded streams, codec 6).

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/codecs/mpeg4_decoder.h"
#include "platform/codecs/mpeg4_encoder.h"

class CVidpackDll {
 public:
  static constexpr int kColourBgr24 = 0;
  static constexpr int kColourUyvy = 3;
  static constexpr int kColourYuv420 = 0x30323449;  // "I420" as a four-character code

  CVidpackDll();
  ~CVidpackDll();
  CVidpackDll(const CVidpackDll&) = delete;
  CVidpackDll& operator=(const CVidpackDll&) = delete;

  // Prepares the encoder for pictures of width x height with a key frame
  // every keyInterval frames (at least 1) and, when bandwidthKbps is above 0,
  // a target rate. 1 on success, 0 on failure.
  int MPEG4EncodeInit(int width, int height, int keyInterval, int bandwidthKbps, int, int);
  // Encodes one picture into output. *outputLength gives the capacity of the
  // output when above 0 on entry (else width x height x 3 is assumed) and
  // receives the frame's length. keyMode 1 asks for a key frame; quality 0..100
  // (0 with a bandwidth leaves the rate to the encoder). Gives 1 for a key
  // frame, 0 for an inter frame, -1 on failure (then *outputLength is 0).
  int MPEG4Encode(const uint8_t* picture, uint8_t* output, int width, int height,
                  int* outputLength, int colourFormat, int keyMode, int quality);
  void MPEG4EncodeClose();

  // Prepares the decoder; mode and flip choose the row order (above).
  // 1 on success, 0 on failure.
  int MPEG4DecodeInit(int width, int height, int mode, int flip, int);
  // Decodes one frame into destination (width x height x 3 bytes).
  // 1 when a picture was written, -1 otherwise.
  int MPEG4Decode(const uint8_t* source, uint8_t* destination, int width, int height, int length,
                  int, int mode);
  void MPEG4DecodeClose(int mode);

 private:
  std::unique_ptr<codecs::Mpeg4Encoder> encoder_;
  codecs::PictureConverter encodeConverter_;
  std::vector<uint8_t> yuv_;
  codecs::EncodedFrame encoded_;

  std::unique_ptr<codecs::Mpeg4Decoder> decoder_;
  bool decodeBottomUp_ = false;
};
