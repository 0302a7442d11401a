#pragma once
// Writes the backup program's state file (common/records/backup_state.h)
// under the system folder's run/ folder.

#include <filesystem>

namespace archiver {

std::filesystem::path BackupStatePath();
// kBackupEnded, kBackupIdle or kBackupWorking; false when it was not written.
bool WriteBackupState(int state);

}  // namespace archiver
