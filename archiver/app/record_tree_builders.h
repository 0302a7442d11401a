#pragma once
// Builders of the recorded-data tree from the database's disk files, read
// directly: the disk list through CDBDiskReader, the day indexes and the
// volume file headers here. Each builder starts from an empty tree. The
// `wait` callback gets each file path as it is opened (the "Wait.." window).

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "archiver/app/record_tree_model.h"
#include "platform/recstore/disk_files.h"

namespace archiver {

using WaitText = std::function<void(const std::string&)>;

// From the day indexes of every loaded disk: the volume view, with the
// volumes that no day index names placed under the hour of their first
// frame (when that day and hour have a node), or the day view.
void LoadFromIndexes(CRecordTreeModel& tree, bool volumeView, const WaitText& wait = {});
// The volume view from the volume headers, in recording order.
void LoadFromVolumes(CRecordTreeModel& tree, const WaitText& wait = {});

// The parts, for one day index (`drive` as its label names it): false when
// it gives no day node (does not open, another header, no entry used).
bool AddIndexDay(CRecordTreeModel& tree, const std::filesystem::path& dayIndex, char drive,
                 std::vector<uint32_t>& seenVolumes);
bool AddCameraDay(CRecordTreeModel& tree, const std::filesystem::path& dayIndex, char drive);
// A volume of the disk's data folder that no day index named.
void AddUnindexedVolume(CRecordTreeModel& tree, const std::filesystem::path& folder, char drive,
                        uint32_t volume);
// One volume of the header-built view; `state` carries the drive and day
// of the previous one between calls.
struct HeaderViewState {
  char lastDrive = '-';
  int lastYear = 0, lastMonth = 0, lastDay = 0;
  TreeNode* day = nullptr;
  TreeNode* hours[24] = {};
};
void AddHeaderVolume(CRecordTreeModel& tree, HeaderViewState& state, const std::filesystem::path& folder,
                     char drive, uint32_t volume, const recstore::SYSTEMTIME& first,
                     const recstore::SYSTEMTIME& last);

}  // namespace archiver
