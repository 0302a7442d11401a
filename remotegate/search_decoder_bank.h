#pragma once
// CSearchDecoderBank: the decoders of the remote motion search, one set per
// channel, kept while a channel's picture size and frame kind stay the same.
// Kind 8 goes to CAudpack, every other kind to the MPEG-4 decoder. One lock
// of the whole program serialises every bank's decoding.

#include <cstdint>
#include <memory>

class CAudpack;
class CVidpackDll;

namespace rgate {

class CSearchDecoderBank {
 public:
  static constexpr int kChannels = 32;

  CSearchDecoderBank();
  ~CSearchDecoderBank();
  CSearchDecoderBank(const CSearchDecoderBank&) = delete;
  CSearchDecoderBank& operator=(const CSearchDecoderBank&) = delete;

  // Decodes one frame of `length` bytes into a 24-bit picture of
  // width x |height| x 3 bytes; height comes back negative for a picture
  // stored bottom row first. False for a channel outside the bank, a
  // destination too small or a frame that does not decode.
  bool Decode(int channel, int kind, int& width, int& height, int& length, const uint8_t* source,
              uint8_t* destination, int capacity);
  void CloseChannel(int channel);

 private:
  struct Entry {
    int width = 0, height = 0, kind = -1;
    std::unique_ptr<CVidpackDll> mpeg4;
    std::unique_ptr<CAudpack> audpack;
  };
  void Close(Entry& entry);

  Entry entries_[kChannels];
};

}  // namespace rgate
