#pragma once
// The measured side of the playback bench, run as a process of its own:
// opens the system folder's database with a playback engine, positions at
// the first frame of the day and steps forward (skip value 1, every camera
// shown, no pacing) to the end of the recordings. Prints
// "frames N walk-cpu S walk-wall W" and gives the exit status.

#include "platform/win/systime.h"

namespace bench {

int WalkEveryFrame(const win::SYSTEMTIME& day);

}  // namespace bench
