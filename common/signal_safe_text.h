#pragma once
// Text building that is safe inside a signal handler: no allocation, no locale,
// no stdio. Appends into a caller-owned buffer and cuts silently at its end;
// the text is always terminated.

#include <cstddef>
#include <cstdint>

namespace dvr {

class SignalSafeText {
 public:
  SignalSafeText(char* buffer, std::size_t capacity);

  SignalSafeText& Append(const char* text);
  SignalSafeText& Append(const char* text, std::size_t length);
  SignalSafeText& AppendChar(char c, std::size_t count = 1);
  SignalSafeText& AppendDecimal(std::int64_t value);
  // Zero-padded to at least minDigits digits.
  SignalSafeText& AppendDecimalPadded(std::uint64_t value, int minDigits);
  // "0x" and the lower-case hexadecimal digits, zero-padded to at least
  // minDigits (at most 16) digits.
  SignalSafeText& AppendHex(std::uint64_t value, int minDigits = 16);

  const char* Data() const { return buffer_; }
  std::size_t Size() const { return size_; }

 private:
  char* buffer_;
  std::size_t capacity_;
  std::size_t size_ = 0;
};

}  // namespace dvr
