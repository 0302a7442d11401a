#pragma once
// How the fast backups count and split the volume files they copy. Every
// volume file counts as 64 MiB and every day index as 1,499,172 bytes, in
// whole megabytes of 64-bit sums. A folder holds the volumes of one drive
// (the first letter of their Windows paths), and with a size limit as many
// of them, with the day indexes they bring in, as fit.

#include <cstdint>
#include <string>
#include <vector>

namespace archiver {

inline constexpr uint64_t kVolumeCountBytes = 67'108'864;
inline constexpr uint64_t kDayIndexCountBytes = 1'499'172;

// The size count in megabytes of so many volume files and day indexes.
uint64_t SizeCountMB(uint64_t volumes, uint64_t days);

// Moves the volumes from `first` on that lie on the first one's drive into
// the group; the last index taken, -1 when first is past the end.
int TakeDriveRun(const std::vector<std::string>& volumes, int first, std::vector<std::string>& group);

// The same drive rule, and the group ends before the volume that would take
// the running count past limitMB (each volume 64 MiB plus, unless
// ignoreDays, its day indexes that no earlier volume of the group brought
// in). The last index taken, -1 when not even the first fits or none is left.
int TakeSizeGroup(const std::vector<std::string>& volumes, int first, uint64_t limitMB,
                  std::vector<std::string>& group, bool ignoreDays);

// The folders the size estimate names: total / limit + 1 (a limit of 0
// counts as 1).
uint64_t EstimatedFolders(uint64_t totalMB, uint64_t limitMB);

}  // namespace archiver
