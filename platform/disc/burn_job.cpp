/*
 * Runs a burn from start to end: makes the staging storage, opens the disc master, stages and adds
 * each entry in turn, then records. Once the master is open, all exits go through one closing step
 * that reports the final status and closes it again.
 */
#include "platform/disc/burn_job.h"

#include "platform/disc/burn_names.h"
#include "platform/disc/burn_storage.h"
#include "platform/disc/entry_size.h"

namespace disc {
namespace {

bool StageEntry(CBurnStorage& storage, const std::string& path, const std::string& cdFolder) {
  const std::string_view name = EntryName(path);
  if (IsFolder(path)) return storage.AddFolder(path, cdFolder, name, 1);
  return storage.AddFile(EntryFolder(path), name, cdFolder, name);
}

}  // namespace

BurnOutcome RunBurnJob(CDiscMaster& master, const BurnRequest& request, const StatusSink& status) {
  if (request.paths.empty()) return BurnOutcome::kNothing;
  CBurnStorage storage;
  if (!storage.Create()) return BurnOutcome::kNoStorage;
  if (!master.Open()) return BurnOutcome::kNoDiscMaster;
  master.EnumRecorders();
  CBurnProgress progress;
  progress.SetCallback(status);
  master.SetProgressSink(&progress);
  const auto end = [&](int code) {
    status(code, 1, 1);
    // The sink points to a local object, so it must be taken off before this function returns.
    master.SetProgressSink(nullptr);
    master.Close();
    return code == kStatusCompleted ? BurnOutcome::kCompleted : BurnOutcome::kFailed;
  };
  status(kStatusChecking, 0, 0);
  const int n = static_cast<int>(request.paths.size());
  for (int i = 0; i < n; ++i) {
    if (!StageEntry(storage, request.paths[i], request.cdFolder)) return end(kStatusFailed);
    // The index counts from 0: three entries report 0, 1 and 2 of 3.
    status(kStatusPreparing, i, n);
    // Each pass hands over the root of the same storage, which the entries are staged into one
    // after another.
    if (!master.AddData(request.recorder, storage.GetRoot())) return end(kStatusFailed);
  }
  return end(master.RecordDisc() ? kStatusCompleted : kStatusFailed);
}

}  // namespace disc
