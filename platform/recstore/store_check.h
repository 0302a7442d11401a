#pragma once
// An offline check of the database's disk files, in the spirit of fsck: every
// volume header and its complement, every record's length, tag and checksum,
// the per-camera chains and the minute tables, the links between volumes,
// the disk headers, and every day-index slot down to the frames its table
// names. Run it only while no writer records.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace recstore {

struct CheckReport {
  std::vector<std::string> problems;  // one line each, naming the file
  std::vector<std::string> repairs;   // what --repair changed
  uint64_t volumes = 0;               // volumes holding recordings
  uint64_t frames = 0;
  uint64_t daySlots = 0;              // used day-index slots
  bool Clean() const { return problems.empty(); }
};

// The data folders of the disk list "C:\MP4DBINFO.dat" of the system folder;
// a list that cannot be read is reported.
std::vector<std::filesystem::path> ListedDiskFolders(CheckReport& report);

// Checks the database folders (each a drive's "M4DATA" folder or a backup
// folder). With repair: the volume a disk was writing is cut behind its last
// whole record (as the writer's recovery does), bytes behind a finished
// volume's end are cut, day-index slots that name nothing are cleared; then
// everything is checked again and only what is left is reported.
CheckReport CheckStore(const std::vector<std::filesystem::path>& folders, bool repair = false);

}  // namespace recstore
