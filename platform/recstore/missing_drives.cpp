/*
 * Prints one line per drive letter on standard error, remembering under a lock, for the life of
 * the process, which letters were already reported.
 */
#include "platform/recstore/missing_drives.h"

#include <cstdio>
#include <mutex>
#include <set>

namespace recstore {

void ReportMissingDrive(char drive) {
  static std::mutex mutex;
  static std::set<char> reported;
  std::lock_guard guard(mutex);
  if (!reported.insert(drive).second) return;
  std::fprintf(stderr,
               "Recorded database: drive %c: is in the disk list but its "
               "M4DATA\\DVR_VOLUME_INFO.DAT does not load: it is left out\n",
               drive);
}

}  // namespace recstore
