#pragma once
// What a job takes from the recorded-data tree when it starts, on the
// window's thread: a copy that the job works on while the tree may change.

#include <string>
#include <vector>

#include "archiver/app/record_tree_model.h"
#include "archiver/precise_job.h"

namespace archiver {

// Day view: the ticked minutes with their ticked cameras, in time order,
// each date once however many drives hold it.
std::vector<TickedMinute> TickedMinutes(CRecordTreeModel& tree);

struct TickedVolumes {
  std::vector<std::string> volumes;  // Windows paths, in recording order
  size_t dayCount = 0;               // the day labels they lie in
};
// Volume view: the ticked volume files. The order is the database's walk
// over its disks, so that a wrapped ring copies oldest first.
TickedVolumes TickedVolumeFiles(const CRecordTreeModel& tree);

}  // namespace archiver
