#pragma once
// The manual fast backup without its window: whole volume files, chosen in
// the recorded-data tree, copied into backup folders under the target
// folder. With a size limit (megabytes, 300 or more) they are split into
// folders "MB<stamp>_<n>" (n from 0) of at most the limit; without one, one
// folder "MB<stamp>" per drive. The job runs on the caller's thread and
// reports rows through the volume manager's log handler; it works on the
// lists it is given (a snapshot of the tree's selection), never the tree.

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "archiver/backup_volume_manager.h"

namespace archiver {

inline constexpr uint64_t kSmallestFolderLimitMB = 300;

struct FastJobInput {
  std::string target;                // the target folder
  std::vector<std::string> volumes;  // Windows paths of the volume files, in recording order
  size_t dayCount = 0;               // day labels of the selection, for the size count
  std::optional<uint64_t> limitMB;   // the limit option
};

struct FastJobResult {
  int result = 1;                         // the last copy result (1 done, -1 failed, -2 full)
  bool limitTooSmall = false;             // nothing copied: the limit is below 300
  std::vector<std::string> burnFolders;   // folders made per drive (offered for a CD)
  std::vector<std::string> madeFolders;   // every folder made
  SYSTEMTIME lastCopied{};
};

// stamp() names each folder (the time it is named at).
FastJobResult RunFastJob(const FastJobInput& input, CBackupVolumeManager& manager,
                         const std::function<std::string()>& stamp);

}  // namespace archiver
