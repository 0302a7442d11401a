#pragma once
// Runs a program to its end and measures what it cost: the CPU time of the
// whole process (start-up and every thread included) and its output.

#include <string>
#include <vector>

namespace bench {

struct ProcessCost {
  int status = -1;      // exit status; -1 when it did not end normally
  double cpuSeconds = 0;
  double wallSeconds = 0;
  std::string output;   // standard output and error together
};

ProcessCost RunMeasured(const std::vector<std::string>& argv);

}  // namespace bench
