/*
 * Fills the tree model either from day indexes or from volume headers. The index way goes disk by
 * disk and day by day, and in the volume view then places the volumes no index named. The header
 * way walks the volumes from the oldest on and carries the current day and hour nodes from one
 * call to the next. Both clear the tree first and add the missing drives last.
 */
#include "archiver/app/record_tree_builders.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "platform/recstore/day_index.h"
#include "platform/recstore/db_disk_reader.h"
#include "platform/recstore/file_io.h"
#include "platform/recstore/time_util.h"

namespace archiver {
namespace {

namespace fs = std::filesystem;
using recstore::tagDAYINDEXENTRY;

// Labels are cut to 95 characters, the buffer less its closing zero, so a longer format needs a
// larger buffer.
template <typename... Args>
std::string Format(const char* format, Args... args) {
  char text[96];
  std::snprintf(text, sizeof text, format, args...);
  return text;
}

// AddUnindexedVolume finds day nodes by comparing this text, so both must get it from here. The
// drive letter in it keeps the same day on two disks apart.
std::string IndexDayLabel(int year, int month, int day, char drive) {
  return Format("%04d/%02d/%02d( %c: )", year, month, day, drive);
}

// Volume 42 at 9:07 gives "00042 (09:07)". The leading zeros make text order match number order up
// to five digits, which the insertion in AddUnindexedVolume relies on.
std::string VolumeLabel(uint32_t volume, int hour, int minute) {
  return Format("%05d (%02d:%02d)", int(volume), hour, minute);
}

// The day's header and table; null when the file gives no day node.
struct DayIndex {
  recstore::tagDAYINDEXHEADER header{};
  std::vector<tagDAYINDEXENTRY> table;
  const tagDAYINDEXENTRY& At(int camera, int hour, int slot) const {
    return table[size_t(recstore::DayIndexEntry(camera, hour, slot))];
  }
};

std::unique_ptr<DayIndex> ReadDayIndex(const fs::path& path) {
  const recstore::File file = recstore::File::OpenRead(path);
  auto day = std::make_unique<DayIndex>();
  // The marker and the entry flag are checked before the table is read, so a file of another kind
  // costs only a header read.
  if (!file.ReadAt(0, &day->header, sizeof day->header) || day->header.marker != recstore::kFileMarker ||
      day->header.holdsEntries == 0)
    return nullptr;
  // The read below writes kDayIndexTableBytes straight into this vector, so the entry count and
  // the byte count must describe the same table.
  day->table.resize(size_t(recstore::kDayIndexEntries));
  if (!file.ReadAt(sizeof day->header, day->table.data(), recstore::kDayIndexTableBytes)) return nullptr;
  return day;
}

// The date comes from the index's header, not from the name of its file.
TreeNode* AddDayNode(CRecordTreeModel& tree, const DayIndex& index, char drive) {
  return tree.AddRoot(IndexDayLabel(index.header.day.wYear, index.header.day.wMonth, index.header.day.wDay, drive));
}

// Counts the day index files that exist, with both end days included; it gives 0 when the first
// key is past the last. The error code keeps a file system error from throwing, and such a day
// counts as absent.
int DayIndexesBetween(const fs::path& folder, uint32_t fromKey, uint32_t toKey) {
  int count = 0;
  for (uint32_t key = fromKey; key <= toKey; key = recstore::NextDayKey(key)) {
    const recstore::SYSTEMTIME d = recstore::DayFromKey(key);
    std::error_code ec;
    count += fs::exists(recstore::DayIndexPath(folder, d.wYear, d.wMonth, d.wDay), ec);
  }
  return count;
}

void AddMissingDrives(CRecordTreeModel& tree, const recstore::CDBDiskReader& disks) {
  for (char letter : disks.GetMissingDrives()) tree.AddMissingDrive(letter);
}

}  // namespace

bool AddIndexDay(CRecordTreeModel& tree, const fs::path& dayIndex, char drive,
                 std::vector<uint32_t>& seenVolumes) {
  const auto index = ReadDayIndex(dayIndex);
  if (!index) return false;
  // The day node is added as soon as the index is readable, even if no entry passes the filter
  // below.
  TreeNode* day = AddDayNode(tree, *index, drive);
  for (int hour = 0; hour < 24; ++hour) {
    TreeNode* hourNode = nullptr;
    std::vector<uint32_t> inHour;
    // Minutes run outside cameras, so an hour's volumes come in the order they were first used,
    // whichever camera used them.
    for (int slot = 0; slot < recstore::kSlotsPerHour; ++slot)
      for (int camera = 0; camera < recstore::kCameraCount; ++camera) {
        const tagDAYINDEXENTRY& e = index->At(camera, hour, slot);
        if (e.value < 1 || e.value > 99 || e.used == 0) continue;
        if (!hourNode) hourNode = day->Add(Format(kHourLabel, hour));
        // A volume gets one node an hour, labelled with its first minute there. If volume 42 is
        // used at 9:07, 9:08 and 10:00, it stands as "00042 (09:07)" under hour 9 and "00042
        // (10:00)" under hour 10.
        if (std::find(inHour.begin(), inHour.end(), e.volume) == inHour.end()) {
          inHour.push_back(e.volume);
          hourNode->Add(VolumeLabel(e.volume, hour, slot));
        }
        // This list runs on over all days of the disk, unlike inHour, and tells LoadFromIndexes
        // which volumes are left to place.
        if (std::find(seenVolumes.begin(), seenVolumes.end(), e.volume) == seenVolumes.end())
          seenVolumes.push_back(e.volume);
      }
  }
  return true;
}

bool AddCameraDay(CRecordTreeModel& tree, const fs::path& dayIndex, char drive) {
  const auto index = ReadDayIndex(dayIndex);
  if (!index) return false;
  TreeNode* day = AddDayNode(tree, *index, drive);
  // Camera and hour nodes are made when their first used minute turns up, so none stands empty.
  for (int camera = 0; camera < recstore::kCameraCount; ++camera) {
    TreeNode* cameraNode = nullptr;
    for (int hour = 0; hour < 24; ++hour) {
      TreeNode* hourNode = nullptr;
      for (int slot = 0; slot < recstore::kSlotsPerHour; ++slot) {
        const tagDAYINDEXENTRY& e = index->At(camera, hour, slot);
        // This filter is wider than the one in AddIndexDay: a used entry with value 0 is shown
        // here but passed over there.
        if (e.used == 0 || e.value >= 100) continue;
        if (!cameraNode) cameraNode = day->Add(Format(kCameraLabel, camera + 1));
        if (!hourNode) hourNode = cameraNode->Add(Format(kHourLabel, hour));
        hourNode->Add(Format(kMinuteLabel, slot));
      }
    }
  }
  return true;
}

void AddUnindexedVolume(CRecordTreeModel& tree, const fs::path& folder, char drive, uint32_t volume) {
  const recstore::File file = recstore::File::OpenRead(recstore::VolumePath(folder, volume));
  recstore::tagM4DATAHEADER h{};
  // A volume whose header cannot be read adds nothing.
  if (!file.ReadAt(0, &h, sizeof h)) return;
  const std::string dayLabel = IndexDayLabel(h.firstFrame.wYear, h.firstFrame.wMonth, h.firstFrame.wDay, drive);
  const std::string hourLabel = Format(kHourLabel, int(h.firstFrame.wHour));
  const std::string label = VolumeLabel(volume, h.firstFrame.wHour, h.firstFrame.wMinute);
  // Only day and hour nodes that already exist are searched, and none are made. A volume whose
  // first frame falls in an hour without a node stays out of the tree.
  for (const auto& day : tree.roots()) {
    if (day->label != dayLabel) continue;
    for (const auto& hour : day->children) {
      if (hour->label != hourLabel) continue;
      auto node = std::make_unique<TreeNode>();
      node->label = label;
      node->parent = hour.get();
      // The node goes before the first label that sorts after its own, or at the end if there is
      // none. Between "00041 (09:02)" and "00050 (09:30)", volume 42 lands in the middle.
      const auto at = std::find_if(hour->children.begin(), hour->children.end(),
                                   [&](const auto& c) { return c->label > label; });
      hour->children.insert(at, std::move(node));
    }
  }
}

void LoadFromIndexes(CRecordTreeModel& tree, bool volumeView, const WaitText& wait) {
  tree.Clear();
  recstore::CDBDiskReader disks;
  if (disks.Load()) disks.FindOldestNewest();
  for (int i = 0; i < disks.GetDiskCount(); ++i) {
    const recstore::CDBDisk* disk = disks.GetDisk(i);
    const char drive = disk->GetDriveLetter();
    const fs::path folder = recstore::DriveDataFolder(drive);
    // Volume numbers count from 0 on each disk, so the list starts afresh for each one.
    std::vector<uint32_t> seen;
    for (uint32_t key : recstore::ListDayIndexes(folder)) {
      const recstore::SYSTEMTIME d = recstore::DayFromKey(key);
      const fs::path path = recstore::DayIndexPath(folder, d.wYear, d.wMonth, d.wDay);
      if (wait) wait(path.string());
      if (volumeView) AddIndexDay(tree, path, drive, seen);
      else AddCameraDay(tree, path, drive);
    }
    // The day view has no volume nodes, so it stops here. In the volume view this pass must follow
    // all of the disk's day indexes, because it needs both the full list of seen volumes and the
    // finished day and hour nodes.
    if (!volumeView) continue;
    for (uint32_t volume = 0; volume < disk->GetSlotCount(); ++volume)
      if (std::find(seen.begin(), seen.end(), volume) == seen.end())
        AddUnindexedVolume(tree, folder, drive, volume);
  }
  AddMissingDrives(tree, disks);
}

// Only the previous volume's drive and day are remembered, so volumes must come in recording
// order. Coming back to an earlier day would open a second root for it.
void AddHeaderVolume(CRecordTreeModel& tree, HeaderViewState& state, const fs::path& folder, char drive,
                     uint32_t volume, const recstore::SYSTEMTIME& first, const recstore::SYSTEMTIME& last) {
  // A header with an earlier year is passed over and leaves the state untouched, so the next
  // volume can still join the current day.
  if (first.wYear < 1970) return;
  bool newDay = false;
  if (drive != state.lastDrive) {
    state.lastDrive = drive;
    newDay = true;
  }
  if (first.wYear != state.lastYear || first.wMonth != state.lastMonth || first.wDay != state.lastDay) {
    state.lastYear = first.wYear;
    state.lastMonth = first.wMonth;
    state.lastDay = first.wDay;
    newDay = true;
  }
  if (newDay || !state.day) {
    // The hour nodes belong to the day before and must be forgotten, or new volumes would be hung
    // under the wrong day.
    std::fill(std::begin(state.hours), std::end(state.hours), nullptr);
    state.day = tree.AddRoot(Format("%04d/%02d/%02d[ %c: ]", first.wYear, first.wMonth, first.wDay, drive));
  }
  // A reference to the array's pointer, so a node made on the next line is kept for later volumes
  // of the same hour. The remainder keeps a bad hour from a header inside the array.
  TreeNode*& hour = state.hours[first.wHour % 24];
  if (!hour) hour = state.day->Add(Format("%02d", int(first.wHour)));
  // The end date is shown when at least two day indexes exist from two days after the first frame
  // up to the last. From the 25th to the 28th, the 27th and 28th are looked up, and both must
  // exist; up to the 27th the count is at most 1 and the label stays short.
  const uint32_t twoDaysOn = recstore::NextDayKey(recstore::NextDayKey(recstore::DayKey(first)));
  const bool longLabel = DayIndexesBetween(folder, twoDaysOn, recstore::DayKey(last)) > 1;
  hour->Add(longLabel ? Format("%05d [%02d:%02d:%02d - %04d/%02d/%02d %02d:%02d:%02d]", int(volume), first.wHour,
                               first.wMinute, first.wSecond, last.wYear, last.wMonth, last.wDay, last.wHour,
                               last.wMinute, last.wSecond)
                      : Format("%05d [%02d:%02d:%02d - %02d:%02d:%02d]", int(volume), first.wHour, first.wMinute,
                               first.wSecond, last.wHour, last.wMinute, last.wSecond));
}

void LoadFromVolumes(CRecordTreeModel& tree, const WaitText& wait) {
  tree.Clear();
  recstore::CDBDiskReader disks;
  if (disks.Load()) {
    disks.FindOldestNewest();
    int disk = 0;
    uint32_t volume = 0;
    disks.GetOldestPosition(&disk, &volume);
    disks.SetPosition(disk, volume);
    // Holds pointers to nodes of this tree, so it starts empty after the tree is cleared and lasts
    // for one walk.
    HeaderViewState state;
    // Every slot of every disk at most once: the walk ends at the newest volume.
    size_t slots = 0;
    for (int i = 0; i < disks.GetDiskCount(); ++i) slots += disks.GetDisk(i)->GetSlotCount();
    for (size_t step = 0; step <= slots; ++step) {
      disks.GetPosition(&disk, &volume);
      // The position is checked for a disk before its letter is taken; without a disk the letter
      // is 0.
      const char drive = disks.GetDisk(disk) ? disks.GetDisk(disk)->GetDriveLetter() : 0;
      if (wait) wait(disks.VolumeFile(disk, volume).string());
      if (const auto h = disks.ReadVolumeHeader(disk, volume))
        AddHeaderVolume(tree, state, recstore::DriveDataFolder(drive), drive, volume, h->firstFrame, h->lastFrame);
      // Moves the reader's position on, which GetPosition picks up at the top of the next round.
      if (!disks.NextVolume(disk, volume)) break;
    }
  }
  // Runs even when the disk list did not load, since it stands outside that block.
  AddMissingDrives(tree, disks);
}

}  // namespace archiver
