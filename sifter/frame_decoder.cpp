/*
 * Decodes one frame at a time into a single buffer that is allocated once at full size; length_
 * tells how much of it holds a picture, and 0 means none. Prepare takes the lock and Decode picks
 * a path by the codec letter. The MPEG-4 and post-filtered decoders are kept between frames and
 * replaced when the stream they were set up for changes. Reset should come before the first 'L'
 * frame, because the filter settings it reads are passed on when that decoder is created.
 */
#include "sifter/frame_decoder.h"

#include <cstring>
#include <iostream>

#include "common/module_folder.h"
#include "platform/captioner/captioner.h"
#include "platform/codecs/jpeg.h"
#include "platform/win/profile.h"
#include "sifter/still_file.h"

namespace sifter {

CFrameDecoder::CFrameDecoder()
    : picture_(kFrameBufferBytes, 0), captioner_(std::make_unique<captioner::CCaptioner>()) {}
CFrameDecoder::~CFrameDecoder() {
  // The close flag has to be that of the letter the decoder was opened with, which mpeg4Letter_
  // remembers.
  if (mpeg4_) mpeg4_->MPEG4DecodeClose(mpeg4Letter_ == 'E' ? 1 : 0);
  if (postFiltered_) postFiltered_->Release();
}

void CFrameDecoder::Reset(int mode) {
  if (initialised_) return;
  initialised_ = true;
  mode_ = mode;
  const std::filesystem::path ini = dvr::GetModuleFolder() / "Replay.ini";
  threshold_ = win::GetPrivateProfileInt("SYSTEM", "THRESHOLD", 73, ini);
  edgeDetect_ = win::GetPrivateProfileInt("SYSTEM", "EdgeDetect", 1, ini);
}

void CFrameDecoder::Clear() {
  std::lock_guard hold(lock_);
  ClearPicture();
}

// Takes no lock itself: Refuse calls it while Prepare already holds lock_, and locking that mutex
// again would deadlock.
void CFrameDecoder::ClearPicture() {
  std::fill(picture_.begin(), picture_.begin() + static_cast<long>(length_), 0);
  length_ = 0;
  text_.clear();
}

bool CFrameDecoder::Refuse() {
  ClearPicture();
  return false;
}

bool CFrameDecoder::Prepare(const tagSEARCH_FRAME_HEADER& header, const uint8_t* data) {
  std::lock_guard hold(lock_);
  return Decode(header, data);
}

bool CFrameDecoder::Decode(const tagSEARCH_FRAME_HEADER& header, const uint8_t* data) {
  header_ = header;
  // Counts frames handed in, including those refused below.
  ++decodes_;
  text_.clear();
  const char letter = static_cast<char>(header.codec);
  if (header.dataLength > kFrameBufferBytes) return Refuse();
  const size_t length = static_cast<size_t>(header.dataLength);
  width_ = header.width;
  height_ = static_cast<int32_t>(header.height);  // 'N': negative for a top-down picture
  shownWidth_ = width_;
  topDown_ = false;
  switch (letter) {
    case 'J': {
      std::vector<uint8_t> decoded;
      int w = 0, h = 0;
      // The JPEG's size is known only after decoding, so it goes to a vector first and is copied
      // once it is known to fit. The size then comes from the JPEG, not the header.
      if (!codecs::DecodeJpeg(data, length, codecs::PixelLayout::Bgr24BottomUp, decoded, w, h) ||
          decoded.size() > picture_.size())
        return Refuse();
      std::memcpy(picture_.data(), decoded.data(), decoded.size());
      width_ = shownWidth_ = w;
      height_ = h;
      length_ = decoded.size();
      return true;
    }
    case 'N': {
      // A 352 x -240 frame needs 352 * 240 * 3 = 253440 bytes; a zero side or shorter data is
      // refused.
      const size_t needed = static_cast<size_t>(width_) * static_cast<size_t>(std::abs(height_)) * 3;
      if (needed == 0 || needed > length) return Refuse();
      std::memcpy(picture_.data(), data, length);
      length_ = length;
      // The sign must be read before the next line drops it.
      topDown_ = height_ < 0;
      height_ = std::abs(height_);
      return true;
    }
    case 'S':
    case 'E':
      return DecodeMpeg4(data);
    case 'L':
      return DecodePostFiltered(data);
    default:
      if (!saidNoDecoder_) {
        std::cerr << "Sifter: frames of codec '" << letter
                  << "' have no decoder here; they are not shown\n";
        saidNoDecoder_ = true;
      }
      return false;
  }
}

bool CFrameDecoder::DecodeMpeg4(const uint8_t* data) {
  const char letter = static_cast<char>(header_.codec);
  const int flag = letter == 'E' ? 1 : 0;
  const size_t bytes = static_cast<size_t>(width_) * static_cast<size_t>(height_) * 3;
  if (width_ <= 0 || height_ <= 0 || bytes > picture_.size()) return Refuse();
  // MPEG-4 frames build on earlier ones, so the decoder lives on from frame to frame. Another
  // letter, size or camera means another stream, and mixing it in would spoil the prediction.
  if (!mpeg4_ || letter != mpeg4Letter_ || width_ != mpeg4Width_ || height_ != mpeg4Height_ ||
      static_cast<int>(header_.camera) != mpeg4Camera_) {
    if (mpeg4_) mpeg4_->MPEG4DecodeClose(mpeg4Letter_ == 'E' ? 1 : 0);
    mpeg4_ = std::make_unique<CVidpackDll>();
    mpeg4_->MPEG4DecodeInit(width_, height_, flag, 0, 0);
    mpeg4Letter_ = letter;
    mpeg4Width_ = width_;
    mpeg4Height_ = height_;
    mpeg4Camera_ = static_cast<int>(header_.camera);
  }
  if (mpeg4_->MPEG4Decode(data, picture_.data(), width_, height_, header_.dataLength, 0, flag) < 1)
    return Refuse();
  length_ = bytes;
  // Only the width for showing changes: a 720-wide 'E' frame is shown as 704, while the rows in
  // the buffer stay 720 pixels long.
  shownWidth_ = letter == 'E' && width_ > 640 ? 704 : width_;
  topDown_ = letter == 'S';
  return true;
}

bool CFrameDecoder::DecodePostFiltered(const uint8_t* data) {
  const char resolution = header_.resolution[0];
  if (width_ <= 0 || height_ <= 0 ||
      static_cast<size_t>(width_) * static_cast<size_t>(height_) * 3 > picture_.size())
    return Refuse();
  if (postFiltered_ && resolution != postFilteredResolution_) {
    postFiltered_->Release();
    postFiltered_.reset();
  }
  if (!postFiltered_) {
    postFiltered_ = std::make_unique<CAudpack>();
    postFilteredResolution_ = resolution;
    const tag_INITIALIZE_PARAM p{static_cast<int32_t>(header_.camera), width_, height_, 3, 1, edgeDetect_, threshold_, 0};
    if (postFiltered_->Initialize(&p) != 1) {
      // Dropping the decoder after a failed Initialize lets the next frame try again instead of
      // decompressing with one that was never set up.
      postFiltered_.reset();
      return Refuse();
    }
  }
  tag_DECOMPRESS_PARAM p{data, static_cast<int32_t>(header_.dataLength), picture_.data(), 0, 0, 0};
  if (postFiltered_->Decompress(&p) != 1) return Refuse();
  // The decoder reports the real size in p, which replaces the header's; its height may be
  // negative.
  width_ = shownWidth_ = p.width;
  height_ = std::abs(p.height);
  length_ = static_cast<size_t>(width_) * static_cast<size_t>(height_) * 3;
  topDown_ = true;
  return true;
}

bool CFrameDecoder::SaveStill(const std::filesystem::path& path) const {
  // Held while the file is written too, so a worker preparing the next frame waits and cannot
  // change the picture halfway.
  std::lock_guard hold(lock_);
  if (length_ == 0) return false;
  const StillPicture still =
      StillOf(picture_.data(), width_, height_, topDown_, header_.resolution[0]);
  return WriteStill(path, still, static_cast<char>(header_.codec), header_);
}

}  // namespace sifter
