#pragma once
// The manual precise backup without its window: the ticked minutes, each
// with its ticked cameras, copied frame by frame into "MB<stamp>" under the
// target folder; when a folder reaches the size limit the job goes on in
// "MB<stamp>_1", "_2", ... from the minute that did not fit. It works on
// the list it is given (a snapshot of the tree's ticks). Only folders that
// hold frames are named for a CD.

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "archiver/backup_engine.h"

namespace archiver {

struct TickedMinute {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0;
  std::array<int, kBackupCameras> cameras{};  // 1: copy the camera
};

struct PreciseJobInput {
  std::string target;
  std::vector<TickedMinute> minutes;  // in time order
  std::optional<uint32_t> limitKB;    // the folder limit (thousands of bytes)
};

struct PreciseJobResult {
  int result = 1;                    // 0 when a copy failed
  std::vector<std::string> folders;  // the folders made (holding frames)
};

PreciseJobResult RunPreciseJob(const PreciseJobInput& input, CBackupEngine& engine,
                               const std::function<std::string()>& stamp,
                               const std::function<void(int kind, const std::string&)>& row);

}  // namespace archiver
