/*
 * Builds one disk header and writes it twice, alone and at the head of the volume list, and works
 * out the drive letter that goes into it.
 */
#include "platform/recstore/backup_folder.h"

#include <cctype>
#include <cstring>

#include "platform/recstore/disk_files.h"
#include "platform/recstore/file_io.h"
#include "platform/win/paths.h"

namespace recstore {

bool WriteBackupFolderInfo(const std::filesystem::path& folder, char drive, uint32_t slots,
                           uint32_t oldest, uint32_t newest,
                           const std::vector<std::string>& volumeFiles) {
  tagDISKINFO info{};
  info.marker = kRecordMarker;
  info.drive = drive;
  info.slots = slots;
  info.oldest = oldest;
  info.newest = newest;
  bool ok = ReplaceFile(folder / kDiskInfoName, &info, sizeof info, false);

  std::vector<uint8_t> list(sizeof info + volumeFiles.size() * sizeof(tagVOLUMELISTITEM));
  std::memcpy(list.data(), &info, sizeof info);
  for (size_t i = 0; i < volumeFiles.size(); ++i) {
    tagVOLUMELISTITEM item{};
    item.index = uint32_t(i);
    // A name that yields no volume number is listed with number 0.
    item.volume = VolumeNumberFromPath(volumeFiles[i]).value_or(0);
    // The item starts zeroed and its last byte is never copied to, so a name that is too long is
    // cut but still terminated.
    std::strncpy(item.name, volumeFiles[i].c_str(), sizeof item.name - 1);
    std::memcpy(list.data() + sizeof info + i * sizeof item, &item, sizeof item);
  }
  ok = ReplaceFile(folder / kVolumeListName, list.data(), list.size()) && ok;
  return ok;
}

char BackupDriveLetter(const std::filesystem::path& folder) {
  const std::string windows = win::ToWindowsPath(folder);
  // "d:\backup" gives 'D'; a path without a letter and colon in front gives 0.
  if (windows.size() >= 2 && windows[1] == ':' && std::isalpha(static_cast<unsigned char>(windows[0])))
    return char(std::toupper(static_cast<unsigned char>(windows[0])));
  return 0;
}

}  // namespace recstore
