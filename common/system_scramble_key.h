#pragma once
// The system-wide scramble key of the user store and the e-mail account values.

#include "common/scramble.h"

namespace dvr {

// Integer keys `ScrambleKey` and `ScrambleBase` (low 8 bits each) of section
// SYSTEM of halvane.dat in the Windows directory; kDefaultScrambleKey and
// kDefaultScrambleBase when missing. Every program must see the same values,
// so a site that changes them changes them for all programs at once, and the
// stored passwords must be written again.
ScrambleKey SystemScrambleKey();

}  // namespace dvr
