#pragma once
// Processor affinity of a whole process.

#include <sys/types.h>

#include <cstdint>

namespace dvr {

// Binds every thread of process `process` (0: the own process) to the
// processors whose bits are set in `mask` (bit n = processor n). The Windows
// form names the process by one of its windows; here the caller passes the
// process id it got with the window. False when the process cannot be found,
// the mask holds no usable processor or a thread refuses the change.
bool SetWindowProcessAffinity(pid_t process, std::uint64_t mask);

}  // namespace dvr
