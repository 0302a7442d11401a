/*
 * Turns a frame header and its data into a picture, sending codecs 5 and 6 to the MPEG-4 decoder
 * and codec 8 to the post-filtering one. DecoderChannel owns both decoders and remembers what each
 * was last set up for, comparing that with every frame before it decodes. CDecoderBank checks the
 * camera number and forwards to that camera's channel, while CDecoderSet forwards to its single
 * one. The size comes from the picture-size table in Decode, but from the caller in DecodeMpeg4
 * and DecodePostFiltered.
 */
#include "common/playback/decoder_bank.h"

#include "platform/win/paths.h"
#include "platform/win/profile.h"
#include "common/playback/image_size.h"

namespace replay {

PostFilterSettings ReadPostFilterSettings(const std::filesystem::path& iniFile) {
  PostFilterSettings s;
  // The struct's own default is passed as the fallback, so a key absent from the file leaves the
  // setting unchanged.
  s.threshold = win::GetPrivateProfileInt("SYSTEM", "THRESHOLD", s.threshold, iniFile);
  s.edgeDetect = win::GetPrivateProfileInt("SYSTEM", "EdgeDetect", s.edgeDetect, iniFile);
  return s;
}

std::filesystem::path ReplayIniFile() { return win::ProgramFolder() / "Replay.ini"; }

void PlaybackPictureSize(int code, int codec, int* width, int* height) {
  // Code 8 gives 704 x 480 for codec 5 but 720 x 480 for codec 6, which that table row does not
  // list.
  GetImageSize(code, width, height, codec == 8 ? 0 : 1, codec);
  // The table itself narrows codec 6 only at code 13; this makes codes 11 and 14 704 wide too. The
  // sizes are read back here, so neither pointer may be null for codec 6.
  if (codec == 6 && *width == 720 && *height == 288) *width = 704;
}

// Within the decoder classes codec 7 arrives only through a direct DecodeMpeg4 call, since Decode
// turns it away.
Mpeg4Mode Mpeg4ModeOf(int codec) {
  switch (codec) {
    case 5: return {1, 0};
    case 7: return {2, 1};
    default: return {0, 0};
  }
}

namespace {

tag_INITIALIZE_PARAM InitializeParam(int channel, int width, int height,
                                     const PostFilterSettings& s) {
  // The values go in by position: edgeDetect stands before threshold, the reverse of their order
  // in PostFilterSettings.
  return {channel, width, height, 3, 1, s.edgeDetect, s.threshold, 0};
}

}  // namespace

DecoderChannel::DecoderChannel(int channel, const PostFilterSettings& settings,
                               PictureSizeTable sizes)
    : channel_(channel), settings_(settings), sizes_(sizes) {
  // Both decoders are set up at once, so every later Close or Release has a set-up to end. Mode 0
  // and flip 0 are those of codec 6, the initial codec_, so a first codec 6 frame of 352 x 240
  // needs no new set-up.
  mpeg4_.MPEG4DecodeInit(width_, height_, 0, 0, 0);
  const tag_INITIALIZE_PARAM p = InitializeParam(channel_, filteredWidth_, filteredHeight_, settings_);
  postFiltered_.Initialize(&p);
}

DecoderChannel::~DecoderChannel() {
  mpeg4_.MPEG4DecodeClose(mode_);
  postFiltered_.Release();
}

int DecoderChannel::Decode(const tagSAVEPARAM* header, const uint8_t* source,
                           uint8_t* destination, int* width, int* height) {
  if (!header) return 0;
  const int codec = header->codec, code = header->sizeCode;
  const int length = static_cast<int>(header->dataLength);
  if (codec != 5 && codec != 6 && codec != 8) return 0;
  int w = 0, h = 0;
  sizes_(code, codec, &w, &h);
  if (codec == 8) return DecodePostFiltered(source, destination, w, h, width, height, length);
  const int result = DecodeMpeg4(source, destination, length, w, h, codec);
  // Written even when decoding failed, so the caller must go by the result and not by the size. An
  // unsupported codec returns earlier and leaves both untouched.
  if (width) *width = w;
  if (height) *height = h;
  return result == 1 ? 1 : 0;
}

int DecoderChannel::DecodeMpeg4(const uint8_t* source, uint8_t* destination, int length,
                                int width, int height, int codec) {
  // The codec counts as well as the size because it selects mode and flip: going from codec 5 to 6
  // at one size changes the mode from 1 to 0.
  if (width != width_ || height != height_ || codec != codec_) {
    // Closes with the mode of the old set-up, so mode_ may be replaced only after this call.
    mpeg4_.MPEG4DecodeClose(mode_);
    const Mpeg4Mode m = Mpeg4ModeOf(codec);
    mpeg4_.MPEG4DecodeInit(width, height, m.mode, m.flip, 0);
    width_ = width;
    height_ = height;
    codec_ = codec;
    mode_ = m.mode;
    ++setups_;
  }
  if (mpeg4_.MPEG4Decode(source, destination, width, height, length, 0, mode_) < 0) return 0;
  ++pictures_;
  return 1;
}

int DecoderChannel::DecodePostFiltered(const uint8_t* source, uint8_t* destination, int width,
                                       int height, int* widthOut, int* heightOut, int length) {
  // Compares with the size asked for last time, not the size the decoder reports in d, so a stream
  // whose pictures come out at another size is not set up again for each frame.
  if (width != filteredWidth_ || height != filteredHeight_) {
    postFiltered_.Release();
    const tag_INITIALIZE_PARAM p = InitializeParam(channel_, width, height, settings_);
    postFiltered_.Initialize(&p);
    filteredWidth_ = width;
    filteredHeight_ = height;
    ++setups_;
  }
  tag_DECOMPRESS_PARAM d{};
  d.source = source;
  d.sourceLength = length;
  d.destination = destination;
  const int result = postFiltered_.Decompress(&d);
  // Here a result of 0 is no picture, while on the MPEG-4 path 0 counts as one.
  if (result > 0) ++pictures_;
  if (widthOut) *widthOut = d.width;
  if (heightOut) *heightOut = d.height;
  return result;
}

CDecoderBank::CDecoderBank() : CDecoderBank(ReadPostFilterSettings(ReplayIniFile())) {}

CDecoderBank::CDecoderBank(const PostFilterSettings& settings, PictureSizeTable sizes)
    : settings_(settings) {
  for (int c = 0; c < kDecoderChannels; ++c)
    channels_[c] = std::make_unique<DecoderChannel>(c, settings_, sizes);
}

CDecoderBank::~CDecoderBank() = default;

int CDecoderBank::Decode(const tagSAVEPARAM* header, const uint8_t* source, uint8_t* destination,
                         int* width, int* height, int*) {
  if (!header || header->camera >= kDecoderChannels) return 0;
  return channels_[header->camera]->Decode(header, source, destination, width, height);
}

int CDecoderBank::DecodeMpeg4(int channel, const uint8_t* source, uint8_t* destination, int, int,
                              int length, int width, int height, int codec) {
  if (channel < 0 || channel >= kDecoderChannels) return 0;
  return channels_[channel]->DecodeMpeg4(source, destination, length, width, height, codec);
}

int CDecoderBank::DecodePostFiltered(int channel, const uint8_t* source, uint8_t* destination,
                                     int width, int height, int* widthOut, int* heightOut, int,
                                     int length) {
  if (channel < 0 || channel >= kDecoderChannels) return 0;
  return channels_[channel]->DecodePostFiltered(source, destination, width, height, widthOut,
                                                heightOut, length);
}

int CDecoderBank::Setups(int channel) const {
  return channel >= 0 && channel < kDecoderChannels ? channels_[channel]->setups() : 0;
}

CDecoderSet::CDecoderSet() : CDecoderSet(ReadPostFilterSettings(ReplayIniFile())) {}
// Takes the default size table, PlaybackPictureSize; unlike a bank, a set offers no way to pass
// another.
CDecoderSet::CDecoderSet(const PostFilterSettings& settings) : channel_(0, settings) {}
CDecoderSet::~CDecoderSet() = default;

int CDecoderBank::Pictures(int channel) const {
  return channel >= 0 && channel < kDecoderChannels ? channels_[channel]->pictures() : 0;
}

int CDecoderSet::Decode(const tagSAVEPARAM* header, const uint8_t* source, uint8_t* destination,
                        int* width, int* height, int*) {
  return channel_.Decode(header, source, destination, width, height);
}

int CDecoderSet::DecodeMpeg4(const uint8_t* source, uint8_t* destination, int, int, int length,
                             int width, int height, int codec) {
  return channel_.DecodeMpeg4(source, destination, length, width, height, codec);
}

int CDecoderSet::DecodePostFiltered(const uint8_t* source, uint8_t* destination, int width,
                                    int height, int* widthOut, int* heightOut, int, int length) {
  return channel_.DecodePostFiltered(source, destination, width, height, widthOut, heightOut,
                                     length);
}

}  // namespace replay
