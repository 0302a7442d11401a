/*
 * Turns text into its scrambled form and back, byte by byte, each function undoing the other's
 * steps in reverse order.
 */
#include "common/scramble.h"

namespace dvr {

std::string ScrambleText(ScrambleKey key, std::string_view text) {
  std::string out(text);
  for (std::size_t i = 0; i < out.size(); ++i) {
    auto c = static_cast<std::uint8_t>(out[i]);
    // With the default key the mask is 237 - 13 = 224, so "AA" (65, 65) gives 78 ^ 224 = 174, then
    // 52 ^ 224 = 212.
    c = static_cast<std::uint8_t>(i % 2 == 0 ? c + key.key : c - key.key);
    out[i] = static_cast<char>(c ^ key.Mask());
  }
  return out;
}

std::string UnscrambleText(ScrambleKey key, std::string_view scrambled) {
  std::string out(scrambled);
  for (std::size_t i = 0; i < out.size(); ++i) {
    auto c = static_cast<std::uint8_t>(static_cast<std::uint8_t>(out[i]) ^ key.Mask());
    out[i] = static_cast<char>(i % 2 == 0 ? c - key.key : c + key.key);
  }
  return out;
}

}  // namespace dvr
