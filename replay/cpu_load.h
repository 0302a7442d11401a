#pragma once
// The processor load of the whole machine, from the "cpu" line of
// /proc/stat: the share of the time since the previous sample that was not
// idle, in percent; -1.0 when the file cannot be read.

#include <cstdint>
#include <filesystem>

namespace replay {

class CCpuLoad {
 public:
  // The first sample is taken here.
  explicit CCpuLoad(std::filesystem::path statFile = "/proc/stat");
  // A new sample; the load since the previous one.
  double GetCpuLoad();

 private:
  bool Sample(uint64_t& busy, uint64_t& total) const;
  std::filesystem::path statFile_;
  uint64_t busy_ = 0, total_ = 0;
  bool valid_ = false;
};

}  // namespace replay
