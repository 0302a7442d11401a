#pragma once
// CFrameDecoder: one stored frame of the search (its header and data) into
// a 24-bit picture that is kept for showing and saving. Letters 'J' (JPEG),
// 'N' (uncompressed), 'S' and 'E' (MPEG-4 of the software encoder and of
// the board) and 'L' (the post-filtered board codec) decode; 'M' and 'V'
// have no decoder here (the recorder writes neither): such a frame gives no
// picture and one line on standard error per decoder.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/codecs/audpack.h"
#include "platform/codecs/vidpack.h"
#include "sifter/search_frame.h"

namespace sifter {

class CFrameDecoder {
 public:
  CFrameDecoder();
  ~CFrameDecoder();
  CFrameDecoder(const CFrameDecoder&) = delete;
  CFrameDecoder& operator=(const CFrameDecoder&) = delete;

  // First call only: the mode (0 display, 2 player) and the post filter's
  // THRESHOLD (73) and EdgeDetect (1) of Replay.ini in the program folder.
  void Reset(int mode);
  // `header.codec` holds the letter. True when a picture was produced; a
  // frame that does not fit its buffers or does not decode clears it.
  bool Prepare(const tagSEARCH_FRAME_HEADER& header, const uint8_t* data);
  void Clear();

  const std::vector<uint8_t>& picture() const { return picture_; }
  size_t pictureLength() const { return length_; }
  int width() const { return width_; }  // as decoded
  int height() const { return height_; }
  int shownWidth() const { return shownWidth_; }
  bool topDown() const { return topDown_; }
  const tagSEARCH_FRAME_HEADER& header() const { return header_; }
  // How many frames this decoder was handed (a test counts decodes with it).
  int decodes() const { return decodes_; }

  // Writes the picture to `path` by the frame's letter: 'S', 'E', 'L' as
  // JPEG (quality 100) with the export stamp, 'H' and 'V' as bitmap, 'J' as
  // JPEG (quality 80) or bitmap by the name's ending; field pictures ('2',
  // '3') with every row twice and 'a'/'b' doubled both ways. A name that does
  // not end as the letter needs ("*.jpg", "*.bmp") writes nothing: false.
  bool SaveStill(const std::filesystem::path& path) const;

 private:
  bool DecodeMpeg4(const uint8_t* data);
  bool DecodePostFiltered(const uint8_t* data);
  bool Refuse();

  tagSEARCH_FRAME_HEADER header_{};
  std::vector<uint8_t> picture_;
  size_t length_ = 0;
  int width_ = 0, height_ = 0, shownWidth_ = 352;
  bool topDown_ = false;
  bool initialised_ = false;
  int mode_ = 0;
  int threshold_ = 73, edgeDetect_ = 1;
  std::unique_ptr<CVidpackDll> mpeg4_;
  char mpeg4Letter_ = 0;
  int mpeg4Width_ = 0, mpeg4Height_ = 0, mpeg4Camera_ = -1;
  std::unique_ptr<CAudpack> postFiltered_;
  char postFilteredResolution_ = -1;
  bool saidNoDecoder_ = false;
  int decodes_ = 0;
};

}  // namespace sifter
