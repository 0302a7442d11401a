/*
 * Decodes single frames for a set of channels, keeping each channel's decoder open between calls.
 * Decode checks the arguments and the room, picks the codec by kind and writes the picture's size
 * and byte count back through its reference parameters. A change of kind or size closes the
 * channel's decoder and opens another.
 */
#include "remotegate/search_decoder_bank.h"

#include <mutex>

#include "platform/codecs/audpack.h"
#include "platform/codecs/vidpack.h"

namespace rgate {
namespace {

constexpr int kKindBoard = 5;
constexpr int kKindPostFiltered = 8;

// One lock for all banks in the process, so decoder calls run one at a time even across separate
// banks.
std::mutex& BankLock() {
  static std::mutex lock;
  return lock;
}

}  // namespace

CSearchDecoderBank::CSearchDecoderBank() = default;

CSearchDecoderBank::~CSearchDecoderBank() {
  std::lock_guard lock(BankLock());
  for (Entry& entry : entries_) Close(entry);
}

void CSearchDecoderBank::Close(Entry& entry) {
  if (entry.mpeg4) entry.mpeg4->MPEG4DecodeClose(entry.kind == kKindBoard ? 1 : 0);
  entry.mpeg4.reset();
  if (entry.audpack) entry.audpack->Release();
  entry.audpack.reset();
  entry.kind = -1;
}

void CSearchDecoderBank::CloseChannel(int channel) {
  if (channel < 0 || channel >= kChannels) return;
  std::lock_guard lock(BankLock());
  Close(entries_[channel]);
}

bool CSearchDecoderBank::Decode(int channel, int kind, int& width, int& height, int& length,
                                const uint8_t* source, uint8_t* destination, int capacity) {
  if (channel < 0 || channel >= kChannels || width <= 0 || height == 0 || !source || !destination)
    return false;
  const int rows = height < 0 ? -height : height;
  // Three bytes a pixel: 704 by 480 needs 1,013,760. The 64-bit product keeps a huge size from
  // wrapping past the test.
  if (static_cast<int64_t>(width) * rows * 3 > capacity) return false;
  std::lock_guard lock(BankLock());
  Entry& e = entries_[channel];
  if (e.kind != kind || e.width != width || e.height != rows) Close(e);
  if (kind == kKindPostFiltered) {
    if (!e.audpack) {
      e.audpack = std::make_unique<CAudpack>();
      const tag_INITIALIZE_PARAM init{channel, width, rows, 3, 1, 1, 73, 0};
      if (e.audpack->Initialize(&init) == 0) {
        e.audpack.reset();
        return false;
      }
    }
    tag_DECOMPRESS_PARAM param{source, length, destination, 0, 0, 0};
    if (e.audpack->Decompress(&param) == 0) return false;
    width = param.width;
    height = param.height;  // top row first
  } else {
    const int mode = kind == kKindBoard ? 1 : 0;
    if (!e.mpeg4) {
      e.mpeg4 = std::make_unique<CVidpackDll>();
      if (e.mpeg4->MPEG4DecodeInit(width, rows, mode, 0, 0) == 0) {
        e.mpeg4.reset();
        return false;
      }
    }
    if (e.mpeg4->MPEG4Decode(source, destination, width, rows, length, 0, mode) != 1) return false;
    // A negative height tells the caller that the bottom row comes first.
    height = mode == 1 ? -rows : rows;  // decode mode 1 gives the bottom row first
  }
  e.kind = kind;
  e.width = width;
  e.height = rows;
  // On entry length is the compressed size, on return the decoded one.
  length = width * rows * 3;
  return true;
}

}  // namespace rgate
