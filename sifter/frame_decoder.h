#pragma once
// CFrameDecoder: one stored frame of the search (its header and data) into
// a 24-bit picture that is kept for showing and saving. Letters 'J' (JPEG),
// 'N' (uncompressed), 'S' and 'E' (MPEG-4 of the software encoder and of
// the board) and 'L' (the post-filtered board codec) decode; 'M' and 'V'
// have no decoder here (the recorder writes neither): such a frame gives no
// picture and one line on standard error per decoder.
//
// The picture is drawn through QPainter (stretched, with the frame's caption
// and its overlay text burnt in with CCaptioner) and printed on a QPrinter.
// Preparing, clearing and reading the picture for drawing, saving or
// printing hold the decoder's lock, so a window may draw the picture while a
// worker prepares the next one.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/codecs/audpack.h"
#include "platform/codecs/vidpack.h"
#include "platform/recstore/records.h"
#include "sifter/search_frame.h"

class QImage;
class QPainter;
class QPrinter;
class QRect;

namespace captioner {
class CCaptioner;
}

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

  // The overlay text drawn over the picture (at the header's position, in
  // its font and colour); none when its length is 0 or its show byte clear.
  // Kept until the next frame is prepared or the picture cleared.
  void SetFrameText(const recstore::tagTEXT_HEADER& header, std::string_view text);
  const std::string& frameText() const { return text_; }
  // The picture top row first (RGB888) with the overlay text; a null image
  // when there is no picture.
  QImage Image() const;
  // The picture stretched into `target`; with `caption`, "Cam%02d <date>
  // <time>" (see frame_caption.h, the system's language) at its top-left
  // corner, black under white. Nothing is drawn without a picture.
  void Draw(QPainter& painter, const QRect& target, bool caption) const;
  // One page on a printer that is set up (a printer or a PDF file): "Site
  // Name" (when given), "Date", "Time" and "Camera Number" above the picture
  // without caption. False without a picture or when the printer does not
  // start.
  bool Print(QPrinter& printer, const char* siteName) const;

 private:
  bool Decode(const tagSEARCH_FRAME_HEADER& header, const uint8_t* data);
  void ClearPicture();
  QImage ImageOfPicture() const;
  QImage Snapshot(tagSEARCH_FRAME_HEADER& header) const;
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
  recstore::tagTEXT_HEADER textHeader_{};
  std::string text_;
  std::unique_ptr<captioner::CCaptioner> captioner_;
  mutable std::mutex lock_;
};

}  // namespace sifter
