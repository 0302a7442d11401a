#pragma once
// The framing of the audio port's stream: an optional 7-byte "NT" greeting
// first, then packets of a 12-byte header (tagAUDIO_PACKET) and the payload
// whose u16 length stands at offset 8. A packet is handed on whole, however
// the bytes were split; one of kMaxAudioBytes or more with its header is
// skipped by its length, so the next packet is read whole again.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace rgate {

class CAudioFramer {
 public:
  static constexpr size_t kHeaderBytes = 12;
  static constexpr size_t kGreetingBytes = 7;
  using PacketSink = std::function<void(std::string_view packet)>;

  // Takes the bytes of one receive; hands each complete packet to `sink`.
  void Feed(const char* data, size_t length, const PacketSink& sink);
  bool IsGreeted() const { return greeted_; }

 private:
  std::string pending_;
  size_t skip_ = 0;  // bytes of an over-long packet still to drop
  bool greeted_ = false;
};

}  // namespace rgate
