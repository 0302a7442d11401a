/*
 * Builds text in a fixed buffer. The other appending methods all end in the length-taking Append,
 * which alone checks the room and moves the end.
 */
#include "common/signal_safe_text.h"

namespace dvr {

SignalSafeText::SignalSafeText(char* buffer, std::size_t capacity)
    : buffer_(buffer), capacity_(capacity) {
  if (capacity_ > 0) buffer_[0] = '\0';
}

SignalSafeText& SignalSafeText::Append(const char* text, std::size_t length) {
  if (capacity_ == 0) return *this;
  // One byte stays reserved for the terminator, so a capacity of 4 holds three characters.
  for (std::size_t i = 0; i < length && size_ + 1 < capacity_; ++i) buffer_[size_++] = text[i];
  buffer_[size_] = '\0';
  return *this;
}

SignalSafeText& SignalSafeText::Append(const char* text) {
  std::size_t length = 0;
  // A null pointer appends nothing.
  if (text != nullptr) {
    while (text[length] != '\0') ++length;
  }
  return Append(text, length);
}

SignalSafeText& SignalSafeText::AppendChar(char c, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) Append(&c, 1);
  return *this;
}

SignalSafeText& SignalSafeText::AppendDecimalPadded(std::uint64_t value, int minDigits) {
  char digits[24];
  int n = 0;
  do {
    // Digits come out lowest first and are appended in reverse. A 64-bit value has at most 20, so
    // 24 places suffice, and padding stops there too.
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0 && n < 24);
  while (n < minDigits && n < 24) digits[n++] = '0';
  while (n > 0) Append(&digits[--n], 1);
  return *this;
}

SignalSafeText& SignalSafeText::AppendDecimal(std::int64_t value) {
  if (value < 0) {
    AppendChar('-');
    // Negate in unsigned arithmetic so the smallest value survives.
    return AppendDecimalPadded(0 - static_cast<std::uint64_t>(value), 1);
  }
  return AppendDecimalPadded(static_cast<std::uint64_t>(value), 1);
}

SignalSafeText& SignalSafeText::AppendHex(std::uint64_t value, int minDigits) {
  static const char kHex[] = "0123456789abcdef";
  // Counts the digits needed: 0x1234 takes 4, and minDigits 8 makes it 0x00001234. Stopping at 16
  // keeps the shift below 64, where it would be undefined.
  int digits = 1;
  while (digits < 16 && (value >> (digits * 4)) != 0) ++digits;
  if (digits < minDigits) digits = minDigits > 16 ? 16 : minDigits;
  Append("0x", 2);
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) {
    AppendChar(kHex[(value >> shift) & 0xF]);
  }
  return *this;
}

}  // namespace dvr
