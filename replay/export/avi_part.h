#pragma once
// The AVI side of the clip export's frame writer: one part file at a time.
// Pictures are decoded (a decode-only key frame just primes the decoder),
// half-height fields get every row twice, codecs 6 and 8 come top row first
// and are turned bottom row first; sound of codec 1 is written as it is,
// G.721 and the boards' IMA ADPCM decoded to 16-bit samples. A part asks to be split when
// sound jumps two or more seconds past the last frame written, or when its
// full-size pictures pass the size limit.
//
// Every picture gets its caption burnt in before it is written: the frame's
// own text when the recorder marked it to be shown, then "Cam%d <time>" in
// its top-left corner. Captions need the program's Qt application (for its
// fonts); without one the pictures go in bare.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/codecs/audio_dll.h"
#include "platform/codecs/avi_save.h"
#include "platform/recstore/records.h"
#include "common/playback/decoder_bank.h"

namespace captioner {
class CCaptioner;
}

namespace replay::exporting {

struct AviLimits {
  uint64_t splitBytes = 1ull << 30;  // picture bytes a part holds
  int countedWidth = 704;            // narrower pictures do not count
};

class AviPart {
 public:
  // codec: AVI_CODEC (0 BGR24, else MPEG-4).
  AviPart(int codec, AviLimits limits, CDecoderSet& decoders);
  ~AviPart();

  bool Open(const std::filesystem::path& path);
  // A frame of the camera (other cameras are the caller's to skip). False
  // fails the frame; *error then says why when there is something to say.
  // `textHeader` and `text` (textSize bytes) are the frame's text, or null.
  bool Write(const recstore::tagSAVEPARAM& header, const uint8_t* data,
             const recstore::tagTEXT_HEADER* textHeader, const char* text, size_t textSize,
             std::string* error);
  // After a picture: the part is due to be split.
  bool SplitDue() const { return splitRequested_ || bytes_ > limits_.splitBytes; }
  void Close();
  bool wroteFrame() const { return lastWritten_.has_value(); }

 private:
  bool WriteSound(const recstore::tagSAVEPARAM& header, const uint8_t* data);
  bool WritePicture(const recstore::tagSAVEPARAM& header, const uint8_t* data,
                    const recstore::tagTEXT_HEADER* textHeader, std::string_view text,
                    std::string* error);
  void BurnCaptions(const recstore::tagSAVEPARAM& header,
                    const recstore::tagTEXT_HEADER* textHeader, std::string_view text);

  int codec_;
  AviLimits limits_;
  CDecoderSet& decoders_;
  codecs::CAVISave writer_;
  std::filesystem::path path_;
  bool open_ = false, videoOpen_ = false, soundOpen_ = false;
  bool splitRequested_ = false;
  int sizeCode_ = -1, width_ = 0, height_ = 0;
  uint64_t bytes_ = 0;
  std::optional<int64_t> lastWritten_;  // ms
  std::vector<uint8_t> decoded_, picture_;
  std::vector<int16_t> samples_;
  CAudioDll soundDecoders_;
  std::unique_ptr<captioner::CCaptioner> captioner_;  // made by the first caption
};

}  // namespace replay::exporting
