/*
 * Measures processor load as the growth of busy time over the growth of total time between two
 * samples of the counters.
 */
#include "replay/cpu_load.h"

#include <fstream>
#include <sstream>
#include <string>

namespace replay {

CCpuLoad::CCpuLoad(std::filesystem::path statFile) : statFile_(std::move(statFile)) {
  valid_ = Sample(busy_, total_);
}

bool CCpuLoad::Sample(uint64_t& busy, uint64_t& total) const {
  std::ifstream in(statFile_);
  std::string line;
  // The blank after "cpu" tells the line for the whole machine from those of single processors
  // such as "cpu0".
  if (!std::getline(in, line) || !line.starts_with("cpu ")) return false;
  std::istringstream fields(line.substr(4));
  uint64_t value = 0, idle = 0;
  total = 0;
  for (int i = 0; fields >> value; ++i) {
    total += value;
    if (i == 3 || i == 4) idle += value;  // idle and iowait
  }
  busy = total - idle;
  return total > 0;
}

double CCpuLoad::GetCpuLoad() {
  uint64_t busy = 0, total = 0;
  if (!Sample(busy, total)) return -1.0;
  // Without an earlier sample or any growth there is nothing to divide by, so this sample only
  // becomes the new base.
  if (!valid_ || total <= total_) {
    busy_ = busy, total_ = total, valid_ = true;
    return 0.0;
  }
  // Busy up by 30 and total up by 120 gives 25 percent.
  const double load = 100.0 * static_cast<double>(busy - busy_) / static_cast<double>(total - total_);
  busy_ = busy, total_ = total;
  return load;
}

}  // namespace replay
