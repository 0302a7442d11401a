#pragma once
// The reversible character scramble of stored passwords and account values.
//
// Per byte at position i: ScrambleText adds the key at even positions and
// subtracts it at odd positions (8-bit), then XORs the mask byte
// (base - key); UnscrambleText undoes it. The length never changes. This hides
// a value from a casual look; it is not encryption.

#include <cstdint>
#include <string>
#include <string_view>

namespace dvr {

// The defaults shared by every program of the suite. With them, a text of
// printable ASCII scrambles to bytes that are never a control character, a
// blank, a comma, a quote or '=', so the stored value survives comma-separated
// records and INI lines.
inline constexpr std::uint8_t kDefaultScrambleKey = 13;
inline constexpr std::uint8_t kDefaultScrambleBase = 0xED;

struct ScrambleKey {
  std::uint8_t key = kDefaultScrambleKey;
  std::uint8_t base = kDefaultScrambleBase;

  std::uint8_t Mask() const { return static_cast<std::uint8_t>(base - key); }
};

std::string ScrambleText(ScrambleKey key, std::string_view text);
std::string UnscrambleText(ScrambleKey key, std::string_view scrambled);

}  // namespace dvr
