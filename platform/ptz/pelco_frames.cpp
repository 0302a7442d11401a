/*
 * Wraps a PelcoWord into the bytes of either protocol, checksum last. Pelco-D copies the word as
 * it is, while Pelco-P moves the focus bits.
 */
#include "platform/ptz/pelco_frames.h"

#include <cstddef>

namespace ptz {

Bytes PelcoD(int address, const PelcoWord& word) {
  Bytes frame{0xFF,          static_cast<uint8_t>(address), word.command1, word.command2,
              word.data1,    word.data2,                    0};
  // The sync byte is left out: address 1 moving right at 0x20 sums to 0x01 + 0x02 + 0x20 = 0x23.
  unsigned sum = 0;
  for (std::size_t i = 1; i < 6; ++i) sum += frame[i];
  frame[6] = static_cast<uint8_t>(sum);
  return frame;
}

Bytes PelcoP(int address, const PelcoWord& word) {
  const bool extended = (word.command2 & 0x01) != 0;
  uint8_t data1 = 0;
  if (!extended) {
    if (word.command2 & kPelcoFocusFar) data1 |= 0x01;
    if (word.command1 & kPelcoFocusNear) data1 |= 0x02;
  }
  // Masks off bit 7, as focus far already went into data1.
  const uint8_t data2 = extended ? word.command2 : word.command2 & 0x7E;
  Bytes frame{0xA0,       static_cast<uint8_t>(address - 1), data1, data2, word.data1,
              word.data2, 0xAF,                              0};
  uint8_t sum = 0;
  for (std::size_t i = 0; i < 7; ++i) sum ^= frame[i];
  frame[7] = sum;
  return frame;
}

}  // namespace ptz
