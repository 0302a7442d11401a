#pragma once
// Drives the disk list names whose disk header no longer loads: the readers
// skip them, so the disk indexes after them shift. Each such drive is said
// once a process, on standard error.

#include <string>

namespace recstore {

// "Recorded database: drive E: is in the disk list but its
// M4DATA\DVR_VOLUME_INFO.DAT does not load: it is left out" (once a drive).
void ReportMissingDrive(char drive);

}  // namespace recstore
