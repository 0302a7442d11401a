/*
 * Turns the ticks of the tree into plain lists for a job. The minute list first collects the dates
 * of the day walk, then builds the tree's day mask for one date at a time and reads it out. The
 * walk position and the mask are state inside the tree, so nothing else may move them meanwhile.
 * The volume list takes its names from the tree but its order from the volume database.
 */
#include "archiver/app/tree_selection.h"

#include <algorithm>
#include <tuple>

#include "platform/recstore/volume_info.h"

namespace archiver {

std::vector<TickedMinute> TickedMinutes(CRecordTreeModel& tree) {
  std::vector<std::tuple<int, int, int>> dates;
  int year = 0, month = 0, day = 0;
  tree.ResetDayWalk();
  while (tree.NextDay(&year, &month, &day)) dates.emplace_back(year, month, day);
  // unique drops neighbours only, so the dates must be sorted first; a day held by two drives
  // comes out of the walk twice.
  std::sort(dates.begin(), dates.end());
  dates.erase(std::unique(dates.begin(), dates.end()), dates.end());
  std::vector<TickedMinute> minutes;
  for (const auto& [y, m, d] : dates) {
    if (!tree.BuildDayMask(y, m, d)) continue;
    for (int hour = 0; hour < 24; ++hour)
      for (int minute = 0; minute < 60; ++minute) {
        if (!tree.IsMinuteMarked(hour, minute)) continue;
        TickedMinute t{.year = y, .month = m, .day = d, .hour = hour, .minute = minute, .cameras = {}};
        for (int camera = 0; camera < kBackupCameras; ++camera)
          t.cameras[size_t(camera)] = tree.IsCameraMarked(hour, minute, camera) ? 1 : 0;
        minutes.push_back(t);
      }
  }
  return minutes;
}

TickedVolumes TickedVolumeFiles(const CRecordTreeModel& tree) {
  std::vector<std::string> ticked, days;
  tree.GetSelectedVolumes(ticked, days);
  TickedVolumes out;
  out.dayCount = days.size();
  recstore::CDBVolumeInfo info;
  int disk = 0;
  unsigned long volume = 0;
  char path[recstore::kMaxPath] = {};
  if (!ticked.empty() && info.OpenDataBase() && info.MoveFirstVolume(SYSTEMTIME{}, &disk, &volume, path)) {
    do {
      const auto at = std::find(ticked.begin(), ticked.end(), std::string(path));
      // In a do-while loop continue goes on to the condition, so an unticked volume still advances
      // the walk.
      if (at == ticked.end()) continue;
      out.volumes.push_back(path);
      ticked.erase(at);
    } while (info.MoveNextVolume(disk, volume, &disk, &volume, path) == 1);
  }
  return out;
}

}  // namespace archiver
