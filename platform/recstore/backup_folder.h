#pragma once
// The index files of a backup folder, beside its volume files and day
// indexes: "DVR_VOLUME_INFO.DAT" (one disk header: 0x0202, the drive letter,
// slots, oldest 0, newest; every other byte zero) and "volumelist.lst" (the
// same header, then one item per volume file of the folder's group: index
// from 0, volume number, file name). Readers take the slots 0..newest as
// indexes into the list.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace recstore {

// Writes both files; false when one could not be written.
bool WriteBackupFolderInfo(const std::filesystem::path& folder, char drive, uint32_t slots,
                           uint32_t oldest, uint32_t newest,
                           const std::vector<std::string>& volumeFiles);

// The drive letter of a folder on a mapped drive (upper case), else 0.
char BackupDriveLetter(const std::filesystem::path& folder);

}  // namespace recstore
