#pragma once
// Where the recorder writes now, read from the database's disk files (the
// server never opens the database for writing while the recorder runs): the
// newest volume of the disk holding the newest recording.

#include <cstdint>

namespace rgate {

// volume: 0-based, as the writer counts it; driveIndex: the drive letter's
// place in the alphabet (C is 2). False when no recording disk loads.
bool ReadCurrentDiskPlace(uint32_t* volume, uint32_t* driveIndex);

}  // namespace rgate
