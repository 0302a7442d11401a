#pragma once
// The command codes of ptz_codes.h in Pelco terms, for both libraries.
//
// Moves (codes 0-7) set the pan and tilt bits with the speed byte on the
// axes that move; focus and zoom (9-12) run at the lens's own speed; a stop
// flag on those, and codes 13 and 14, give the all-stop word. Auto-scan and
// the tour call the domes' function presets (99, 98), their stop is the
// all-stop word; 17 and 21 only prepare (no bytes); 18 and 19 set and call
// preset value + 1; the auxiliary codes set or clear outputs 1-5.

#include <cstdint>
#include <optional>

#include "platform/ptz/pelco_frames.h"

namespace ptz {

// The word of the command, or nothing when the code gives no bytes (an
// unknown code, a preparing step, a preset value outside 0-254).
std::optional<PelcoWord> PelcoCommand(int code, int value, uint8_t speedByte, bool stop);

// The all-stop word.
inline PelcoWord PelcoStop() { return {}; }

}  // namespace ptz
