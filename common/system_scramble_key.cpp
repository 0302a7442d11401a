/*
 * Reads both scramble values from the profile file anew on each call; nothing is cached here.
 */
#include "common/system_scramble_key.h"

#include "platform/win/paths.h"
#include "platform/win/profile.h"

namespace dvr {

ScrambleKey SystemScrambleKey() {
  const auto file = win::WindowsDirectory() / "halvane.dat";
  ScrambleKey key;
  // The cast keeps the low byte, so a stored 300 becomes 44.
  key.key = static_cast<std::uint8_t>(
      win::GetPrivateProfileInt("SYSTEM", "ScrambleKey", kDefaultScrambleKey, file));
  key.base = static_cast<std::uint8_t>(
      win::GetPrivateProfileInt("SYSTEM", "ScrambleBase", kDefaultScrambleBase, file));
  return key;
}

}  // namespace dvr
