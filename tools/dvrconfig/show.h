#pragma once
// Prints the records of a loaded configuration store as INI-like text, one
// section per record, the keys named as in halvane.dat. Passwords are never
// printed: only whether one is set.

#include <ostream>

#include "common/config/config_store.h"

namespace dvrconfig {

void PrintConfig(std::ostream& out, dvr::config::CConfigStore& store);

}  // namespace dvrconfig
