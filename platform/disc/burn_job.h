#pragma once
// The burn job without widgets: the ticked entries staged below the CD
// folder, one after another, and the disc recorded, with status reports as
// the dialog's status line shows them (0 at the start, 8 then 2 for each
// staged entry, the recording's 7, 1 and 3, and 5 or 9 at the end). An
// entry that cannot be staged or added ends the job with 9 and nothing is
// recorded. Runs on the caller's thread (the dialog's worker, or dvrburn).

#include <string>
#include <vector>

#include "platform/disc/burn_status.h"
#include "platform/disc/disc_master.h"

namespace disc {

struct BurnRequest {
  int recorder = 0;                // index in the master's recorder table
  std::vector<std::string> paths;  // the ticked entries, in list order
  std::string cdFolder;            // the CD folder text, checked by CheckWrite
};

enum class BurnOutcome {
  kNothing,       // no entry: nothing done
  kNoStorage,     // the staging tree could not be made ("Cannot Create Storage!!")
  kNoDiscMaster,  // the disc master could not be opened (no message)
  kFailed,        // status 9 shown
  kCompleted,     // status 5 shown
};

inline constexpr const char* kNoStorageMessage = "Cannot Create Storage!!";

BurnOutcome RunBurnJob(CDiscMaster& master, const BurnRequest& request, const StatusSink& status);

}  // namespace disc
