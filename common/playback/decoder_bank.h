#pragma once
// Frame decoders of the playback program: one frame header and its data in,
// one 24-bit BGR picture out. Codecs 5 and 6 go through CVidpackDll, codec 8
// through the post-filtered CAudpack; other codecs decode nothing.
//
// CDecoderBank keeps a decoder of each kind per camera (32 channels), so
// that interleaved streams never reset each other; CDecoderSet is the same
// for one stream (the clip export). A decoder is set up again only when its
// stream's picture size (and for MPEG-4 its codec) changes.
//
// A bank is given the picture-size table of its program: the size each
// stream's decoder is set up for.
//
// Rows: codec 6 and 8 pictures come top row first, codec 5 and 7 bottom row
// first (the CVidpackDll modes).

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>

#include "platform/codecs/audpack.h"
#include "platform/codecs/vidpack.h"
#include "platform/recstore/records.h"

namespace replay {

using recstore::tagSAVEPARAM;

inline constexpr int kDecoderChannels = 32;

// The post-filter settings of codec 8: THRESHOLD (73) and EdgeDetect (1) of
// section SYSTEM of Replay.ini.
struct PostFilterSettings {
  int threshold = 73;
  int edgeDetect = 1;
};
PostFilterSettings ReadPostFilterSettings(const std::filesystem::path& iniFile);
// Replay.ini of the program folder.
std::filesystem::path ReplayIniFile();

// The width and height a decoder is set up for, by a frame header's
// picture-size code (byte 22) and codec (byte 21).
using PictureSizeTable = void (*)(int code, int codec, int* width, int* height);
// The playback program's: GetImageSize's nominal size for codec 8, its
// narrow variant for MPEG-4, and 704 x 288 for codec 6 at 720 x 288.
void PlaybackPictureSize(int code, int codec, int* width, int* height);

// MPEG-4 decode mode and flip of a codec: 5 -> 1/0, 6 -> 0/0, 7 -> 2/1, others 0/0.
struct Mpeg4Mode {
  int mode = 0;
  int flip = 0;
};
Mpeg4Mode Mpeg4ModeOf(int codec);

// One channel's decoders and what they were last set up for.
class DecoderChannel {
 public:
  DecoderChannel(int channel, const PostFilterSettings& settings,
                 PictureSizeTable sizes = PlaybackPictureSize);
  ~DecoderChannel();
  DecoderChannel(const DecoderChannel&) = delete;
  DecoderChannel& operator=(const DecoderChannel&) = delete;

  int Decode(const tagSAVEPARAM* header, const uint8_t* source, uint8_t* destination,
             int* width, int* height);
  // 1 when the decoder gave a picture (its result 0 or more), else 0.
  int DecodeMpeg4(const uint8_t* source, uint8_t* destination, int length, int width,
                  int height, int codec);
  // CAudpack::Decompress's result; the picture's size is written out.
  int DecodePostFiltered(const uint8_t* source, uint8_t* destination, int width, int height,
                         int* widthOut, int* heightOut, int length);

  // Set-ups of either decoder since construction (not counting the first)
  // and the decodes that gave a picture.
  int setups() const { return setups_; }
  int pictures() const { return pictures_; }

 private:
  int channel_;
  PostFilterSettings settings_;
  PictureSizeTable sizes_;
  CVidpackDll mpeg4_;
  int width_ = 352, height_ = 240, codec_ = 6, mode_ = 0;
  CAudpack postFiltered_;
  int filteredWidth_ = 352, filteredHeight_ = 240;
  int setups_ = 0;
  int pictures_ = 0;
};

class CDecoderBank {
 public:
  // Settings from Replay.ini of the program folder.
  CDecoderBank();
  explicit CDecoderBank(const PostFilterSettings& settings,
                        PictureSizeTable sizes = PlaybackPictureSize);
  virtual ~CDecoderBank();
  CDecoderBank(const CDecoderBank&) = delete;
  CDecoderBank& operator=(const CDecoderBank&) = delete;

  // Decodes by the header's camera (byte 18), codec (21) and size code (22).
  // Codec 5/6: 1 with a picture, else 0; codec 8: CAudpack's result; other
  // codecs 0. The flag is not written.
  int Decode(const tagSAVEPARAM* header, const uint8_t* source, uint8_t* destination, int* width,
             int* height, int* flag);
  int DecodeMpeg4(int channel, const uint8_t* source, uint8_t* destination, int, int, int length,
                  int width, int height, int codec);
  int DecodePostFiltered(int channel, const uint8_t* source, uint8_t* destination, int width,
                         int height, int* widthOut, int* heightOut, int, int length);

  int Setups(int channel) const;
  int Pictures(int channel) const;
  const PostFilterSettings& settings() const { return settings_; }

 private:
  PostFilterSettings settings_;
  std::array<std::unique_ptr<DecoderChannel>, kDecoderChannels> channels_;
};

class CDecoderSet {
 public:
  CDecoderSet();
  explicit CDecoderSet(const PostFilterSettings& settings);
  virtual ~CDecoderSet();
  CDecoderSet(const CDecoderSet&) = delete;
  CDecoderSet& operator=(const CDecoderSet&) = delete;

  int Decode(const tagSAVEPARAM* header, const uint8_t* source, uint8_t* destination, int* width,
             int* height, int* flag);
  int DecodeMpeg4(const uint8_t* source, uint8_t* destination, int, int, int length, int width,
                  int height, int codec);
  int DecodePostFiltered(const uint8_t* source, uint8_t* destination, int width, int height,
                         int* widthOut, int* heightOut, int, int length);

  int Setups() const { return channel_.setups(); }
  int Pictures() const { return channel_.pictures(); }

 private:
  DecoderChannel channel_;
};

}  // namespace replay
