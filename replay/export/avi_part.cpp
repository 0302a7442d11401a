/*
 * Turns recorded frames into one AVI part at a time. Write sorts them by header.audio; pictures
 * are decoded, put in row order, captioned and written, while sound is decoded if need be and
 * written beside them. The picture stream is made from the first picture and the sound stream from
 * the first sound after that. Both kinds set lastWritten_, against which later sound is measured.
 * A split is only requested here: the caller asks SplitDue and does the Close and the next Open.
 * The decoder set is the caller's and must outlive the part.
 */
#include "replay/export/avi_part.h"

#include <QGuiApplication>
#include <algorithm>
#include <cstddef>
#include <cstring>

#include "platform/captioner/captioner.h"
#include "platform/codecs/recorded_sound.h"
#include "common/playback/image_size.h"
#include "replay/export/export_names.h"

namespace replay::exporting {
namespace {

constexpr int kPostFilteredCodec = 8;
constexpr int64_t kSoundJumpMs = 2000;
// The largest picture a decoder writes (704 x 576 x 3), with room to spare.
constexpr size_t kPictureBuffer = 1'622'016;

// A time that does not convert counts as second 0, leaving just its milliseconds.
int64_t FrameMs(const win::SYSTEMTIME& t) {
  return int64_t(win::TimeTFromSystemTime(t).value_or(0)) * 1000 + t.wMilliseconds;
}

bool HalfHeight(int sizeCode) { return sizeCode == 2 || sizeCode == 3; }

win::LOGFONTA CameraCaptionFont() {
  win::LOGFONTA font{};
  font.lfHeight = 18;
  std::strcpy(font.lfFaceName, "Arial");
  return font;
}

// The u32 at offset 76 of the text header is 1: the show flag and the
// three bytes after it.
bool ShowsText(const recstore::tagTEXT_HEADER& textHeader) {
  constexpr size_t kShowAt = 76;
  static_assert(offsetof(recstore::tagTEXT_HEADER, show) == kShowAt);
  static_assert(sizeof(recstore::tagTEXT_HEADER) >= kShowAt + 4);
  uint32_t flag = 0;
  // All four bytes take part, so a show byte of 1 followed by a non-zero byte does not count as
  // shown.
  std::memcpy(&flag, reinterpret_cast<const uint8_t*>(&textHeader) + kShowAt, sizeof flag);
  return flag == 1;
}

// The frame's text as far as its header's length goes, within the buffer
// it was read into and up to a zero byte.
std::string_view FrameText(const recstore::tagTEXT_HEADER* textHeader, const char* text,
                           size_t textSize) {
  // Text that is not empty therefore implies a header that is not null, which BurnCaptions relies
  // on when it dereferences the header.
  if (!textHeader || !text || textHeader->marker != recstore::kRecordMarker) return {};
  const size_t length = std::min<size_t>(textHeader->textLength, textSize);
  return std::string_view(text, ::strnlen(text, length));
}

}  // namespace

// The decode buffer gets its full size once, because Decode is handed a bare pointer without a
// length.
AviPart::AviPart(int codec, AviLimits limits, CDecoderSet& decoders)
    : codec_(codec), limits_(limits), decoders_(decoders), decoded_(kPictureBuffer) {}

AviPart::~AviPart() = default;

// Resets what belongs to one part, even when opening fails. The decoders and the captioner carry
// over, and the picture size keeps its old value until the first picture sets it.
bool AviPart::Open(const std::filesystem::path& path) {
  path_ = path;
  open_ = writer_.Open(path.c_str(), 0x1001) != 0;
  videoOpen_ = soundOpen_ = splitRequested_ = false;
  bytes_ = 0;
  lastWritten_.reset();
  return open_;
}

// lastWritten_ is left alone, so wroteFrame still answers for the part after it is closed.
void AviPart::Close() {
  writer_.Close();
  open_ = videoOpen_ = soundOpen_ = false;
}

bool AviPart::Write(const recstore::tagSAVEPARAM& header, const uint8_t* data,
                    const recstore::tagTEXT_HEADER* textHeader, const char* text, size_t textSize,
                    std::string* error) {
  if (header.audio == 1) return WriteSound(header, data);
  if (header.audio != 0) return true;  // other records count as written
  return WritePicture(header, data, textHeader, FrameText(textHeader, text, textSize), error);
}

bool AviPart::WriteSound(const recstore::tagSAVEPARAM& header, const uint8_t* data) {
  const int64_t at = FrameMs(header.time);
  // With the last frame at 10,000 ms, sound at 11,999 is written, while sound at 12,000 is dropped
  // and asks for a split. Sound older than the last frame gives a negative difference and passes.
  if (lastWritten_ && at - *lastWritten_ >= kSoundJumpMs) {
    splitRequested_ = true;
    return true;  // dropped
  }
  // Sound ahead of the picture stream is skipped but reported as success, so it does not fail the
  // export.
  if (!videoOpen_) return true;
  if (!soundOpen_) {
    // The frame that opens the stream fixes its format: its own rate and bits when both are set,
    // else 8000 and 16. The last argument is the bytes of a sample, 16 / 8 = 2. After a failure
    // soundOpen_ stays false, so the next sound frame tries again.
    const bool given = header.audioRate != 0 && header.audioBits != 0;
    soundOpen_ = given ? writer_.CreateAudioAVI(1, header.audioRate, header.audioBits,
                                                header.audioBits / 8) != 0
                       : writer_.CreateAudioAVI(1, 8000, 16, 2) != 0;
    if (!soundOpen_) return true;  // the part goes on without sound
  }
  const std::span<const uint8_t> frame(data, header.dataLength);
  const uint8_t* bytes = frame.data();
  size_t length = frame.size();
  // Decoded samples take two bytes each, so 1,000 samples are written as 2,000 bytes. `bytes` then
  // points into samples_, which must not change before the write.
  if (header.codec != codecs::kRecordedPcm) {
    if (!codecs::DecodeRecordedSound(soundDecoders_, header.camera, header.codec, frame, samples_))
      return false;
    bytes = reinterpret_cast<const uint8_t*>(samples_.data());
    length = samples_.size() * 2;
  }
  if (writer_.WriteAudioAVI(bytes, length, header.time.wMinute, header.time.wSecond,
                            header.time.wMilliseconds) == 0)
    return false;
  lastWritten_ = at;
  return true;
}

bool AviPart::WritePicture(const recstore::tagSAVEPARAM& header, const uint8_t* data,
                           const recstore::tagTEXT_HEADER* textHeader, std::string_view text,
                           std::string* error) {
  // Key frames stored again (and the key frame that primes a start) only
  // refresh the decoder: each picture goes into the file once.
  const bool decodeOnly = header.keyFrame == 2;
  // A decode-only key frame opens the stream as well, so sound can be written before any picture
  // is.
  if (!videoOpen_) {
    int w = 0, h = 0;
    GetImageSize(header.sizeCode, &w, &h, 0, header.codec);
    // The width chosen here has to equal the one Decode reports, since a mismatch fails the
    // picture below.
    if (header.codec == kPostFilteredCodec && w > 704) w = 704;
    width_ = w;
    // height_ is the height in the file: a half-height picture of 240 rows makes a stream of 480.
    height_ = HalfHeight(header.sizeCode) ? 2 * h : h;
    if (!open_ || writer_.CreateVideoAVI(width_, height_, 90, codec_, 0) == 0) {
      if (error) *error = "The AVI file's picture stream cannot be made";
      return false;
    }
    videoOpen_ = true;
    sizeCode_ = header.sizeCode;
  }
  // The stream's size is fixed when it is made, so a picture with another size code cannot join
  // this part.
  if (header.sizeCode != sizeCode_) {
    if (error) *error = "can't make it no longer because image size is different";
    return false;
  }
  int w = 0, h = 0, flag = 0;
  if (decoders_.Decode(&header, data, decoded_.data(), &w, &h, &flag) == 0) return false;
  // Leaves only after Decode, so that later pictures find the decoder up to date; nothing is
  // written and lastWritten_ does not move.
  if (decodeOnly) return true;
  const int rows = HalfHeight(header.sizeCode) ? height_ / 2 : height_;
  if (w != width_ || h != rows) return false;
  const size_t row = static_cast<size_t>(width_) * 3;
  picture_.resize(row * height_);
  const bool reverse = header.codec == 6 || header.codec == kPostFilteredCodec;
  const int repeat = HalfHeight(header.sizeCode) ? 2 : 1;
  // Each source row fills `repeat` rows of the file. With 240 reversed rows and repeat 2, y = 0
  // copies decoded row 239 into rows 0 and 1, and y = 239 copies row 0 into rows 478 and 479.
  for (int y = 0; y < rows; ++y) {
    const uint8_t* source = decoded_.data() + row * (reverse ? rows - 1 - y : y);
    for (int r = 0; r < repeat; ++r) std::memcpy(picture_.data() + row * (y * repeat + r), source, row);
  }
  BurnCaptions(header, textHeader, text);
  const int result = writer_.WriteVideoAVI(picture_.data(), picture_.size(), header.time.wMinute,
                                           header.time.wSecond, header.time.wMilliseconds);
  // Only the lowest bit tells success, so a result of 2 is a failure.
  if ((result & 1) == 0) return false;
  lastWritten_ = FrameMs(header.time);
  // Only BGR24 pictures of at least the counted width add up; an MPEG-4 part is never split by
  // size. At 704 x 480 a picture is 1,013,760 bytes, so the default limit is passed with the
  // 1,060th.
  if (codec_ == 0 && width_ >= limits_.countedWidth) bytes_ += picture_.size();
  return true;
}

// Draws straight into picture_, so it must run after the rows are laid out and before they are
// written.
void AviPart::BurnCaptions(const recstore::tagSAVEPARAM& header,
                           const recstore::tagTEXT_HEADER* textHeader, std::string_view text) {
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
  if (!captioner_) captioner_ = std::make_unique<captioner::CCaptioner>();
  const auto burn = [&](int x, int y, uint32_t color, std::string_view line) {
    captioner_->SetPosition(x, y);
    captioner_->SetColor(color);
    captioner_->InsertText(picture_.data(), captioner::kPictureBgr24, width_, height_,
                          static_cast<uint32_t>(picture_.size()), line, nullptr, nullptr);
  };
  if (!text.empty() && ShowsText(*textHeader)) {
    captioner_->SetFont(textHeader->font);
    burn(textHeader->x, textHeader->y, textHeader->colour, text);
  }
  const std::string caption =
      "Cam" + std::to_string(header.camera + 1) + " " + ExportFrameTime(header.time);
  captioner_->SetFont(CameraCaptionFont());
  // The black copy, one pixel right and down, goes first so that the white one lies over it and
  // stays readable on bright pictures.
  burn(6, 6, 0x000000, caption);
  burn(5, 5, 0xFFFFFF, caption);
}

}  // namespace replay::exporting
