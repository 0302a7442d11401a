/*
 * Stores the state number as one decimal line through WriteFileAtomically; mode 0644 lets others
 * read the file but only its owner write it.
 */
#include "archiver/backup_state_file.h"

#include <string>

#include "common/records/backup_state.h"
#include "platform/win/file_lock.h"
#include "platform/win/paths.h"

namespace archiver {

std::filesystem::path BackupStatePath() { return win::RunDirectory() / dvr::records::kBackupStateFile; }

bool WriteBackupState(int state) {
  return win::WriteFileAtomically(BackupStatePath(), std::to_string(state) + "\n", 0644);
}

}  // namespace archiver
